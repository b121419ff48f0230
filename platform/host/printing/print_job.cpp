// Print jobs on the host. Runs and the daemon share the spool under a
// flock on the spool itself, held for each append and for the end of the
// job: the daemon ends a job by removing the spool's name under the lock,
// and a run that then finds its descriptor no longer names the spool opens
// a new job. The daemon's own lock is let go at the end of its job, before
// its command has finished, so the next job gets a daemon of its own.
#include "platform/host/printing/print_job.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/printing/print_command.h"
#include "platform/host/printing/timed_write.h"
#include "platform/host/storage/own_file.h"

namespace {

// How often the daemon looks for new bytes and for the job's end.
constexpr int kPollMs = 20;
// How long a command that ignores its time-out's SIGTERM has before SIGKILL.
constexpr int kStopGraceMs = 1000;

std::string base(const std::string& directory, int printer) {
  return directory + "/lpt" + std::to_string(printer + 1) + ".job";
}
std::string spool_path(const PrintJobPlace& p) {
  return base(p.directory, p.printer);
}
std::string lock_path(const PrintJobPlace& p) {
  return spool_path(p) + ".lock";
}
std::string end_path(const PrintJobPlace& p) { return spool_path(p) + ".end"; }
std::string failed_path(const PrintJobPlace& p) {
  return spool_path(p) + ".failed";
}

std::string described(const PrintJobPlace& p) {
  return "command '" + p.command + "'";
}
std::string seconds(int s) { return std::to_string(s) + " s"; }

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void pause_ms(int ms) {
  timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Whether `fd` is still the file named `path`.
bool still_named(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool lock(int fd) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Opens the spool's current file, locked.
int open_spool_locked(const std::string& path, int flags) {
  for (;;) {
    int fd = open_own_file(path, flags, 0666);
    if (fd < 0) return -1;
    if (lock(fd) && still_named(fd, path)) return fd;
    close(fd);
  }
}

void record_failure(const PrintJobPlace& p, const std::string& line) {
  std::string temporary = failed_path(p) + "." + std::to_string(getpid());
  int fd = open_own_file(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  std::string text = line + "\n";
  bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  if (!written || rename(temporary.c_str(), failed_path(p).c_str()) != 0)
    unlink(temporary.c_str());
}

// Writes all of `bytes` to the command; "" when taken, else why not, with
// a leading 'T' for a time-out and 'F' for a failure.
std::string feed(const PrintJobPlace& p, PrintCommand* command,
                 const uint8_t* bytes, size_t count) {
  switch (write_within(command->input, bytes, count, p.timeout_s * 1000)) {
    case TimedWrite::kWritten: return "";
    case TimedWrite::kTimedOut:
      return "Ttime-out: " + described(p) + " took no byte for " +
             seconds(p.timeout_s);
    case TimedWrite::kFailed: break;
  }
  return "F";
}

// Waits until the command has read what it was given; the reason as feed's.
std::string wait_until_read(const PrintJobPlace& p, PrintCommand* command) {
  double deadline = now_s() + p.timeout_s;
  for (int step = 1;; step = step < 20 ? step * 2 : 20) {
    int unread = 0;
    if (ioctl(command->input, FIONREAD, &unread) == 0 && unread == 0) return "";
    if (print_command_ended(command)) return "F";
    if (now_s() >= deadline)
      return "Ttime-out: " + described(p) + " took no byte for " +
             seconds(p.timeout_s);
    pause_ms(step);
  }
}

// Why a command that stopped taking the job failed, in its own words.
std::string command_failure(const PrintJobPlace& p, PrintCommand* command) {
  int status = print_command_wait(command);
  if (status == kWatcherDied) return "the print command's watcher died";
  if (status != 0)
    return described(p) + " failed (status " + std::to_string(status) + ")";
  return described(p) + " stopped taking the print";
}

void tell(int report, const std::string& what) {
  if (report < 0) return;
  std::string text = (what.empty() ? "K" : what) + "\n";
  ssize_t ignored = write(report, text.data(), text.size());
  (void)ignored;
}

bool start_daemon(const PrintJobPlace& p, bool report, std::string* told);

// Removes the job's name under the spool lock once it has no unfed bytes;
// false when more came. The daemon's lock goes with it, and a job that
// opened meanwhile gets its own daemon.
bool close_job(const PrintJobPlace& p, int spool, off_t fed, int* daemon_lock,
               bool failed) {
  if (!lock(spool)) return false;
  struct stat info;
  if (!failed && fstat(spool, &info) == 0 && info.st_size > fed) {
    flock(spool, LOCK_UN);
    return false;
  }
  if (still_named(spool, spool_path(p))) unlink(spool_path(p).c_str());
  unlink(end_path(p).c_str());
  flock(spool, LOCK_UN);
  close(*daemon_lock);
  *daemon_lock = -1;
  struct stat next;
  std::string ignored;
  if (stat(spool_path(p).c_str(), &next) == 0) start_daemon(p, false, &ignored);
  return true;
}

// The daemon's work for one job: the command started, fed the spool as it
// grows until the job ends, waited for and its outcome recorded.
void run_job(const PrintJobPlace& p, int daemon_lock, int report) {
  signal(SIGPIPE, SIG_IGN);
  int spool = open_own_file(spool_path(p), O_RDONLY);
  if (spool < 0) {
    tell(report, "");
    return;
  }
  PrintCommand command;
  std::string why;
  if (!print_command_start(p.command, failed_path(p),
                           "the print command's watcher died", &command,
                           &why)) {
    why = "Fcannot run " + described(p) + ": " + why;
  } else {
    static uint8_t buffer[65536];
    off_t fed = 0;
    double last_byte = now_s();
    for (;;) {
      ssize_t got = pread(spool, buffer, sizeof buffer, fed);
      if (got > 0) {
        why = feed(p, &command, buffer, size_t(got));
        if (why.empty() && report >= 0) why = wait_until_read(p, &command);
        if (!why.empty()) break;
        tell(report, "");
        if (report >= 0) close(report);
        report = -1;
        fed += got;
        last_byte = now_s();
        continue;
      }
      // A killed watcher ends the job at once (its group is gone with it).
      if (print_command_ended(&command) && command.status == kWatcherDied) {
        why = "Fthe print command's watcher died";
        break;
      }
      // A spool that lost its name (its machine directory removed) gets
      // no more bytes.
      bool ended = access(end_path(p).c_str(), F_OK) == 0 ||
                   now_s() - last_byte >= p.idle_s ||
                   !still_named(spool, spool_path(p));
      if (ended && close_job(p, spool, fed, &daemon_lock, false)) break;
      pause_ms(kPollMs);
    }
  }
  if (why.empty()) {
    int status = print_command_wait(&command);
    if (status == kWatcherDied)
      why = "Fthe print command's watcher died";
    else if (status != 0)
      why = "F" + described(p) + " failed (status " + std::to_string(status) +
            ")";
    else
      unlink(failed_path(p).c_str());
  } else {
    if (why[0] == 'T')
      print_command_stop(&command, kStopGraceMs);
    else if (why == "F")
      why += command_failure(p, &command);
    if (daemon_lock >= 0) close_job(p, spool, 0, &daemon_lock, true);
  }
  if (!why.empty()) {
    tell(report, why);
    record_failure(p, why.substr(1));
  }
  close(spool);
}

// Closes every descriptor but `keep` (two, -1 for none).
void close_all_but(int a, int b) {
  int low = a < b ? a : b, high = a < b ? b : a;
  if (low < 0) low = high;
  int from = 0;
  for (int keep : {low, high}) {
    if (keep < 0) continue;
    if (keep > from) close_range(unsigned(from), unsigned(keep - 1), 0);
    from = keep + 1;
  }
  close_range(unsigned(from), ~0U, 0);
}

// Starts a daemon for the printer's open job unless one runs. When
// `report`, waits for its word on the job's first byte: "" when taken,
// else as feed answers it.
bool start_daemon(const PrintJobPlace& p, bool report, std::string* told) {
  told->clear();
  std::string why;
  int daemon_lock = open_own_file(lock_path(p), O_RDWR | O_CREAT, 0666, &why);
  if (daemon_lock < 0) {
    *told = "Fcannot open " + why;
    return false;
  }
  if (flock(daemon_lock, LOCK_EX | LOCK_NB) != 0) {
    close(daemon_lock);
    return true;  // one runs
  }
  int words[2] = {-1, -1};
  if (report && pipe2(words, O_CLOEXEC) != 0) report = false;
  pid_t first = fork();
  if (first == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    close_all_but(daemon_lock, words[1]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
    // Its id in its lock, for whoever needs to find it.
    std::string pid = std::to_string(getpid()) + "\n";
    ssize_t ignored = ftruncate(daemon_lock, 0) == 0
                          ? pwrite(daemon_lock, pid.data(), pid.size(), 0)
                          : 0;
    (void)ignored;
    run_job(p, daemon_lock, words[1]);
    _exit(0);
  }
  close(daemon_lock);
  if (words[1] >= 0) close(words[1]);
  if (first < 0) {
    if (words[0] >= 0) close(words[0]);
    *told = std::string("Fcannot start a process: ") + strerror(errno);
    return false;
  }
  while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (words[0] < 0) return true;
  // The daemon answers within the printer time-out; a daemon that dies
  // without a word closes the pipe.
  char text[1024];
  size_t length = 0;
  for (;;) {
    pollfd ready = {words[0], POLLIN, 0};
    if (poll(&ready, 1, (p.timeout_s + 5) * 1000) <= 0) break;
    ssize_t got = read(words[0], text + length, sizeof text - 1 - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += size_t(got);
    if (length == sizeof text - 1 || text[length - 1] == '\n') break;
  }
  close(words[0]);
  std::string word(text, length);
  if (!word.empty() && word.back() == '\n') word.pop_back();
  if (word.empty()) word = "Fthe print command's watcher died";
  *told = word == "K" ? "" : word;
  return told->empty();
}

}  // namespace

JobOutcome job_write(const PrintJobPlace& place, PrintJobWriter* writer,
                     const uint8_t* bytes, size_t count, std::string* why) {
  const std::string spool = spool_path(place);
  bool opened_job = false;
  for (;;) {
    if (writer->fd < 0) {
      std::string failure;
      writer->fd =
          open_own_file(spool, O_WRONLY | O_APPEND | O_CREAT, 0666, &failure);
      writer->checked = false;
      if (writer->fd < 0) {
        *why = "cannot open " + failure;
        return JobOutcome::kFailed;
      }
    }
    if (!lock(writer->fd)) {
      *why = "cannot lock " + spool + ": " + strerror(errno);
      return JobOutcome::kFailed;
    }
    if (still_named(writer->fd, spool)) break;
    job_writer_close(writer);
  }
  struct stat info;
  opened_job = fstat(writer->fd, &info) == 0 && info.st_size == 0;
  size_t left = count;
  while (left > 0) {
    ssize_t written = write(writer->fd, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *why = "cannot write to " + spool + ": " +
             (written < 0 ? strerror(errno) : "it takes no bytes");
      // A job takes no part of a write that failed.
      int ignored = ftruncate(writer->fd, info.st_size);
      (void)ignored;
      flock(writer->fd, LOCK_UN);
      return JobOutcome::kFailed;
    }
    bytes += written;
    left -= size_t(written);
  }
  flock(writer->fd, LOCK_UN);
  if (writer->checked && !opened_job) return JobOutcome::kTaken;
  writer->checked = true;
  std::string told;
  if (start_daemon(place, opened_job, &told)) return JobOutcome::kTaken;
  *why = told.substr(1);
  return told[0] == 'T' ? JobOutcome::kTimedOut : JobOutcome::kFailed;
}

void job_writer_close(PrintJobWriter* writer) {
  if (writer->fd >= 0) close(writer->fd);
  *writer = PrintJobWriter{};
}

void job_end(const PrintJobPlace& place) {
  int spool = open_spool_locked(spool_path(place), O_RDONLY);
  if (spool < 0) return;
  int marker = open_own_file(end_path(place), O_WRONLY | O_CREAT, 0666);
  if (marker >= 0) close(marker);
  flock(spool, LOCK_UN);
  close(spool);
  std::string ignored;
  start_daemon(place, false, &ignored);
}

off_t job_open_size(const std::string& directory, int printer) {
  struct stat info;
  if (stat(base(directory, printer).c_str(), &info) != 0) return -1;
  return info.st_size;
}

std::string job_failure(const std::string& directory, int printer) {
  std::string text;
  int fd = open_own_file(base(directory, printer) + ".failed", O_RDONLY);
  if (fd < 0) return text;
  char buffer[1024];
  ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  if (got > 0) text.assign(buffer, size_t(got));
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}
