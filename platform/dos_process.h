// The DOS process services a program starts and ends with: version, its
// memory block, the program prefix with the command tail, and termination.
// Declared here for the programs; each backend (the virtual PC on a host, a
// real DOS) provides them.
#ifndef PLATFORM_DOS_PROCESS_H_
#define PLATFORM_DOS_PROCESS_H_

#include <stdint.h>

// Get DOS version (21h/30h): the major version in the low byte (AL), the
// minor version in the high byte (AH).
uint16_t dos_get_version();

// Resize memory block (21h/4Ah) of the block that begins at the program
// prefix to `paragraphs` 16-byte units. False when DOS refuses.
bool dos_resize_memory_block(uint16_t paragraphs);

// The program prefix, 256 bytes: the command tail's length byte is at 80h,
// its characters from 81h, followed by a carriage return.
const uint8_t* dos_program_prefix();

// Terminate with return code (21h/4Ch). Never returns.
[[noreturn]] void dos_terminate(uint8_t return_code);

#endif  // PLATFORM_DOS_PROCESS_H_
