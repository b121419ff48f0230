// DOS console output, the only way the programs write text.
#ifndef PLATFORM_DOS_CONSOLE_H_
#define PLATFORM_DOS_CONSOLE_H_

#include <stdint.h>

// Display string (21h/09h): writes the characters before the first '$'.
void dos_display_string(const char* text);

// Direct console output (21h/06h) of one character (never FFh, which is
// the input request of that service).
void dos_direct_console_output(uint8_t character);

#endif  // PLATFORM_DOS_CONSOLE_H_
