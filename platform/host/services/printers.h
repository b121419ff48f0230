// The host side of the printer service: how a run's prints end.
#ifndef PLATFORM_HOST_SERVICES_PRINTERS_H_
#define PLATFORM_HOST_SERVICES_PRINTERS_H_

#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/printing/print_job.h"
#include "platform/host/storage/machine_files.h"

// Where printer `printer` of `m`, kept in `files`, keeps its print jobs and
// how it sends them, when it is routed to a command.
PrintJobPlace print_job_place(const Machine& m, const MachineFiles& files,
                              int printer);

// What the run's printers have to say beyond its own print, each one line
// for stderr: the failures of earlier print jobs of a printer the run
// printed to, told once. Taken, they are gone.
std::vector<std::string> printers_take_notes();

// The end of a run's prints, in two steps, so that a run can save and
// unlock its machine before it reports: printers_end_output writes every
// printer's buffered bytes and closes the routes (each wait bounded by the
// printer time-out; a command's job stays open for later runs);
// printers_finish then readies the ports for another run. False, with a
// one-line `message`, when a printer's output could not be delivered
// completely (during the run or now): a route that failed, a command that
// cannot start, a job the disk could not spool.
void printers_end_output();
bool printers_finish(std::string* message);
// Both steps at once.
bool printers_flush(std::string* message);

#endif  // PLATFORM_HOST_SERVICES_PRINTERS_H_
