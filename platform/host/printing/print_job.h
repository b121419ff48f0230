// Print jobs for a printer's "|command" route. The command receives whole
// jobs, each in one run of it: a job is every byte from the first after the
// last job ended until the printer has had no byte for the job idle time,
// or until the job is ended at once (pcsim lpt-end), however many runs
// sent it.
//
// An open job's bytes are on disk, appended to lptN.job in the machine
// directory, so a killed program or pcsim loses nothing. A job daemon
// (detached, in a session of its own, holding a flock on lptN.job.lock)
// is started by the run that finds none: it runs the command at once, feeds
// it the spool as it grows, ends the job when it is idle or ended, and
// records a failure in lptN.job.failed (removed by a job that goes out).
// No run waits for a job: only the run that opens one waits for the
// command to take its first byte, within the printer time-out, so that a
// command that cannot work still fails that run.
#ifndef PLATFORM_HOST_PRINTING_PRINT_JOB_H_
#define PLATFORM_HOST_PRINTING_PRINT_JOB_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>

// A printer's jobs: where they are kept and how they are sent.
struct PrintJobPlace {
  std::string directory;  // the machine directory
  int printer = 0;        // 0 to 2
  std::string command;    // without its '|'
  int idle_s = 5;         // the job idle time
  int timeout_s = 5;      // the printer time-out
};

// A run's hold on the open job: the spool as this run opened it.
struct PrintJobWriter {
  int fd = -1;
  bool checked = false;  // a daemon was seen or started for this spool
};

enum class JobOutcome { kTaken, kTimedOut, kFailed };

// Appends `bytes` to the open job, opening one when none is, and sees that
// a daemon sends it. `why` is one line without the printer's name.
JobOutcome job_write(const PrintJobPlace& place, PrintJobWriter* writer,
                     const uint8_t* bytes, size_t count, std::string* why);

// Lets the spool go (the job stays open).
void job_writer_close(PrintJobWriter* writer);

// Ends the open job at once, if there is one.
void job_end(const PrintJobPlace& place);

// The open job's size so far, or -1 when none is open.
off_t job_open_size(const std::string& directory, int printer);

// The last job's failure, one line, or empty.
std::string job_failure(const std::string& directory, int printer);

#endif  // PLATFORM_HOST_PRINTING_PRINT_JOB_H_
