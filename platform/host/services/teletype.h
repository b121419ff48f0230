// The BIOS teletype that console output goes through.
#ifndef PLATFORM_HOST_SERVICES_TELETYPE_H_
#define PLATFORM_HOST_SERVICES_TELETYPE_H_

#include <stdint.h>

// Teletype output on display page 0: draws printable characters at the
// cursor and moves it on, wrapping at the last column and scrolling at the
// bottom row; carriage return, line feed, backspace and bell move the
// cursor (or do nothing) as the BIOS does. Answers true when the cursor
// left its row: a line feed, a wrap, or a scroll of the row away.
bool teletype_output(uint8_t character);

#endif  // PLATFORM_HOST_SERVICES_TELETYPE_H_
