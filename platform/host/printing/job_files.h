// A printer's print jobs as files of the machine directory, each state a
// name, so that every step from one state to the next is one rename or one
// new file and a process killed at any moment leaves a state a later one
// reads:
//
//   lptN.job           the open job: its header's two lines, then its bytes
//   lptN.job.K         job K, ended: waiting to be sent, or being sent when
//                      the sender's lock names it
//   lptN.job.K.err     what job K's command says on its standard error
//   lptN.job.K.reset   pcsim reset ended job K's command, which had had
//                      its whole job and still ran
//   lptN.job.K.sent    job K's record: sent (its size)
//   lptN.job.K.failed  job K's record: not sent or failed, and why; not yet
//                      told to the user
//   lptN.job.K.told    the same, once told
//   lptN.job.lock      the sender's lock (job_sender.h)
//
// Every one of them is opened without following a symbolic link
// (platform/host/storage/own_file.h).
#ifndef PLATFORM_HOST_PRINTING_JOB_FILES_H_
#define PLATFORM_HOST_PRINTING_JOB_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Where one printer's jobs are kept.
struct JobShelf {
  std::string directory;  // the machine directory
  int printer = 0;        // 0 to 2

  // The open job's spool, "lptN.job".
  std::string open_spool() const;
  // Job `number`'s file with `suffix` ("" for its spool, ".sent", ...).
  std::string job(int number, const char* suffix = "") const;
  std::string lock() const;
  // "LPTN", as messages name the printer.
  std::string port() const;
};

// What a job is sent with, written as its spool's first two lines when it
// opens, so that it goes to the route and with the settings it was printed
// under, whatever they are when it is sent.
struct JobHeader {
  int idle_s = 5;     // 0: ended only at lpt-end, reset or a route change
  int timeout_s = 5;  // the printer time-out
  int command_timeout_s = 60;  // the command's bound to end once it has its job
  std::string command;         // without its '|'
  std::string directory;       // where it runs: the printing run's own
};

std::string job_header_text(const JobHeader& header);
// Reads the header of the spool open as `fd`; the job's bytes start at
// `data_start`. False for a spool that has no whole header.
bool job_header_read(int fd, JobHeader* header, off_t* data_start);
// Opens the spool at `path` for its header and its fstat `info`, and closes
// it. False when it cannot be opened or has no whole header.
bool job_spool_read(const std::string& path, JobHeader* header,
                    off_t* data_start, struct stat* info);

// A waiting job is being sent when the sender names it (job_sender.h).
enum class JobState { kWaiting, kSent, kFailed };

// A job as status lists it.
struct JobRecord {
  int number = 0;
  JobState state = JobState::kWaiting;
  long long size = 0;  // its bytes, without the header
  std::string reason;  // why it failed
  bool told = true;    // a failure told to the user already
};

// Whether `fd` is still the file named `path`.
bool still_named(int fd, const std::string& path);

// flock(LOCK_EX), through interruptions.
bool lock_file(int fd);

// The numbers of the ended jobs that have no record yet, oldest first.
std::vector<int> waiting_jobs(const JobShelf& shelf);

// end_open_job for a caller that holds the open spool's lock already.
int end_locked_job(const JobShelf& shelf);

// Ends the open job: its spool becomes job K's under the spool's lock, so
// that every byte appended before is in it and every byte after opens a new
// job. Answers K, or 0 when no job was open.
int end_open_job(const JobShelf& shelf);

// Writes job `number`'s record (a new file, renamed into place), then
// removes its spool and its command's words. `failed` records `reason`.
void record_job(const JobShelf& shelf, int number, bool failed, long long size,
                const std::string& reason);

// The records, oldest first: the last few jobs, and every failure not yet
// told.
std::vector<JobRecord> job_records(const JobShelf& shelf);

// Marks job `number`'s failure told; false when another process did.
bool mark_told(const JobShelf& shelf, int number);

#endif  // PLATFORM_HOST_PRINTING_JOB_FILES_H_
