// Print jobs for a printer's "|command" route. The command gets whole jobs,
// each once, in one run of it: a job is every byte from the first after the
// last job ended until it is ended, however many runs sent it. A job ends
// where the user puts its end: at `pcsim lpt-end`, at `pcsim reset`, when
// the printer's route changes (the job goes to the route it was printed
// for), or when the printer has had no byte for the job's idle time (none
// with print-job-idle 0).
//
// A job is spooled whole on disk first (job_files.h) and its command started
// only once it has ended, reading the spool itself (job_sender.h): as a DOS
// network capture sent a job once the port had been idle for its time-out.
// So no process can cut what a command reads, and a job whose sender is
// killed is sent later whole, or recorded as not sent with why: never cut,
// never twice, never lost without a record. A run only spools, so it waits
// for no job; the one that opens a job checks that its command can start at
// all, so that a command that is not there still fails that run. Each job's
// outcome is kept in the machine directory, and a failure is told once on
// stderr, by the next command or run that touches the printer.
#ifndef PLATFORM_HOST_PRINTING_PRINT_JOB_H_
#define PLATFORM_HOST_PRINTING_PRINT_JOB_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/host/printing/job_files.h"
#include "platform/host/printing/print_outcome.h"

// A printer's jobs: where they are kept, and what a job opened now is sent
// with.
struct PrintJobPlace {
  JobShelf shelf;
  JobHeader header;
};

// A run's hold on the open job: the spool as this run found it.
struct PrintJobWriter {
  int fd = -1;
};

// Appends `bytes` to the open job, opening one when none is. `why` is one
// line without the printer's name.
PrintOutcome job_write(const PrintJobPlace& place, PrintJobWriter* writer,
                       const uint8_t* bytes, size_t count, std::string* why);

// Lets the spool go (the job stays open).
void job_writer_close(PrintJobWriter* writer);

// Ends the open job and sees that it is sent; answers its number, 0 when
// none was open.
int job_end(const JobShelf& shelf);

// Waits until job `number` is sent or has failed: true when sent, else
// false with why; its failure counts as told.
bool job_wait(const JobShelf& shelf, int number, std::string* why);

// The open job's size so far, or -1 when none is open.
off_t job_open_size(const JobShelf& shelf);

// The last few jobs and every failure not yet told, oldest first, each as
// "job K: STATE, N bytes[: why]".
std::vector<std::string> job_lines(const JobShelf& shelf);

// The failures not yet told, each as one line; they count as told now.
std::vector<std::string> job_tell_failures(const JobShelf& shelf);

// Ends at once a command that has had its whole job and still runs;
// answers what it ended, or "".
std::string job_end_finished_command(const JobShelf& shelf);

// Sees that a sender sends the jobs waiting and watches the open job's idle
// time (after a sender was killed, say); false with `why` when none can
// start.
bool job_look_after(const JobShelf& shelf, std::string* why = nullptr);

// Why `command` cannot start at all (its first word is no command), or
// false when it may.
bool job_command_missing(const std::string& command, std::string* why);

#endif  // PLATFORM_HOST_PRINTING_PRINT_JOB_H_
