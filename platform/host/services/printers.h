// The host side of the printer service: how a run's prints end.
#ifndef PLATFORM_HOST_SERVICES_PRINTERS_H_
#define PLATFORM_HOST_SERVICES_PRINTERS_H_

#include <string>

// The end of a run's prints, in two steps, so that a run can save and
// unlock its machine between them: printers_end_output writes every
// printer's buffered bytes and closes the routes (each wait bounded by the
// printer time-out); printers_finish then waits for the print commands to
// end. False, with a one-line `message`, when a printer's output could not
// be delivered completely (during the run or now) or its command failed.
void printers_end_output();
bool printers_finish(std::string* message);
// Both steps at once.
bool printers_flush(std::string* message);

#endif  // PLATFORM_HOST_SERVICES_PRINTERS_H_
