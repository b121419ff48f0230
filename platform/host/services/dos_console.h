// The host side of DOS console output: ending a run's last line.
#ifndef PLATFORM_HOST_SERVICES_DOS_CONSOLE_H_
#define PLATFORM_HOST_SERVICES_DOS_CONSOLE_H_

#include <stdint.h>

// Ends the console's pending line: what is left of it is written to the
// console sink (or standard output) followed by a new line. Harmless when
// nothing is pending.
void console_flush();

#endif  // PLATFORM_HOST_SERVICES_DOS_CONSOLE_H_
