// A printer's sender: the one process per printer that ends its open job
// when it has been idle for its idle time and sends the ended jobs, oldest
// first, each to one run of its command with the spool itself as the
// command's input (print_command.h). It is detached (a session of its own)
// and holds a flock on lptN.job.lock, where it writes its process id and,
// while it sends, the job and the command's process group. It exits when
// no job waits and no open job needs watching.
//
// Alive is a byte taken: the printer time-out counts from the last byte
// the command read from the spool. Once it has read all of it, the command
// has its job's command time-out to end; then SIGTERM, a second later
// SIGKILL, recorded as the job's failure. A sender killed while its command
// runs leaves the command running (it has the whole job); the next sender
// waits for it, within the same bounds, and records the job as not known
// to be sent, with why. A sender killed at any other moment leaves the job
// waiting, and the next sender sends it whole.
#ifndef PLATFORM_HOST_PRINTING_JOB_SENDER_H_
#define PLATFORM_HOST_PRINTING_JOB_SENDER_H_

#include <sys/types.h>

#include <string>

#include "platform/host/printing/job_files.h"

// Starts the printer's sender unless one runs. False with `why` when the
// lock cannot be opened or no process made.
bool job_sender_start(const JobShelf& shelf, std::string* why = nullptr);

// Whether the printer needs a sender: a job waits, or the open job has an
// idle time to watch.
bool job_sender_needed(const JobShelf& shelf);

// The job the printer's sender sends (or a killed sender sent) and its
// command's process group; 0 when none.
int job_being_sent(const JobShelf& shelf, pid_t* group = nullptr);

#endif  // PLATFORM_HOST_PRINTING_JOB_SENDER_H_
