// The host side of DOS console output: showing and ending a run's last
// line.
#ifndef PLATFORM_HOST_SERVICES_DOS_CONSOLE_H_
#define PLATFORM_HOST_SERVICES_DOS_CONSOLE_H_

#include <stdint.h>

// Ends the console's pending line: what is left of it is written to the
// console sink (or standard output) followed by a new line. Harmless when
// nothing is pending.
void console_flush();

// Writes what the console's pending line holds so far, without ending the
// line: called before every key read, from the buffer or the host, so that
// a prompt or an error number is out before the program goes on, and text
// written later on the same row starts a line of its own instead of
// overwriting it unseen.
void console_show_pending();

#endif  // PLATFORM_HOST_SERVICES_DOS_CONSOLE_H_
