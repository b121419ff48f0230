// The few DOS and BIOS services that the cross-check tools need beyond
// the programs' own: writing a file, and putting keystrokes into the BIOS
// keyboard buffer.
#ifndef ENTRIES_DOS_TOOLS_TOOL_SERVICES_H_
#define ENTRIES_DOS_TOOLS_TOOL_SERVICES_H_

#include <stdint.h>

// Creates or truncates the file at a zero-terminated path; false when DOS
// refuses.
bool tool_create_file(const char* path, uint16_t* handle);

// Writes `count` bytes from segment:offset; false unless all were written.
bool tool_write_file(uint16_t handle, uint16_t segment, uint16_t offset,
                     uint16_t count);

void tool_close_file(uint16_t handle);

// Stores a key word (scan code high, character low) in the BIOS keyboard
// buffer; false when the buffer is full.
bool tool_store_key(uint16_t key);

// The segment of the program's own data.
uint16_t tool_data_segment();

// The command tail from the program prefix as a zero-terminated text in
// `buffer` (128 bytes), without its leading blanks.
void tool_command_tail(char* buffer);

#endif  // ENTRIES_DOS_TOOLS_TOOL_SERVICES_H_
