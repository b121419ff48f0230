// The sender's loop. It looks every tick (or at once when its command
// ends: SIGCHLD is blocked and waited for) at the open job's idle time, at
// the jobs waiting and at what its command has taken.
#include "platform/host/printing/job_sender.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/host/printing/print_command.h"
#include "platform/host/storage/own_file.h"

namespace {

constexpr int kTickMs = 20;
// How much of the command's standard error a failure quotes.
constexpr size_t kWordsKept = 300;

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Waits a tick, or less when a child ends.
void tick() {
  // run_sender keeps SIGCHLD blocked, so a child that ends between two waits leaves the signal
  // pending and the next wait returns at once. An adopted command is no child of this process and
  // does not shorten the wait.
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  timespec wait = {0, kTickMs * 1000000L};
  sigtimedwait(&child, nullptr, &wait);
}

std::string described(const JobHeader& h) {
  return "command '" + h.command + "'";
}

std::string seconds(int s) { return std::to_string(s) + " s"; }

void write_lock(int lock, const std::string& text) {
  if (ftruncate(lock, 0) != 0) return;
  ssize_t ignored = pwrite(lock, text.data(), text.size(), 0);
  (void)ignored;
}

std::string read_lock(int lock) {
  char text[256];
  ssize_t got = pread(lock, text, sizeof text - 1, 0);
  return got > 0 ? std::string(text, size_t(got)) : std::string();
}

// The job named as being sent in the lock's text, and its group.
int sending_in(const std::string& text, pid_t* group) {
  // In "4242\nsending 7 4250\n" this finds job 7 and group 4250. `group` is left alone unless both
  // numbers are read.
  size_t line = text.find("\nsending ");
  int number = 0;
  long g = 0;
  if (line == std::string::npos ||
      sscanf(text.c_str() + line, "\nsending %d %ld\n", &number, &g) != 2)
    return 0;
  if (group) *group = pid_t(g);
  return number;
}

// The command's last lines on its standard error, joined in one line.
std::string last_words(const std::string& path) {
  int fd = open_own_file(path, O_RDONLY);
  if (fd < 0) return "";
  struct stat info;
  std::string text;
  if (fstat(fd, &info) == 0) {
    off_t from = info.st_size > 4096 ? info.st_size - 4096 : 0;
    char buffer[4096];
    ssize_t got = pread(fd, buffer, sizeof buffer, from);
    if (got > 0) text.assign(buffer, size_t(got));
  }
  close(fd);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  std::string words;
  for (size_t i = lines.size() > 2 ? lines.size() - 2 : 0; i < lines.size();
       ++i)
    words += (words.empty() ? "" : "; ") + lines[i];
  if (words.size() > kWordsKept)
    words = "..." + words.substr(words.size() - kWordsKept);
  return words;
}

std::string with_words(const std::string& reason, const JobShelf& shelf,
                       int number) {
  std::string words = last_words(shelf.job(number, ".err"));
  return words.empty() ? reason : reason + ": " + words;
}

// Ends the open job once it has had no byte for its idle time; answers
// whether an open job still needs watching.
bool watch_open_job(const JobShelf& shelf) {
  JobHeader header;
  off_t start = 0;
  struct stat info;
  if (!job_spool_read(shelf.open_spool(), &header, &start, &info) ||
      header.idle_s <= 0)
    return false;
  timespec now;
  // The file's modification time is wall-clock time, so now_s cannot be used here. The nanosecond
  // part may be negative and the sum still holds: from 8.9 to 10.1 it is 2 - 0.8 = 1.2 s.
  clock_gettime(CLOCK_REALTIME, &now);
  double idle = double(now.tv_sec - info.st_mtim.tv_sec) +
                double(now.tv_nsec - info.st_mtim.tv_nsec) / 1e9;
  if (idle < header.idle_s) return true;
  end_open_job(shelf);
  return false;
}

// Waits for a command a killed sender left running, within its bounds,
// then records its job.
void adopt(const JobShelf& shelf, int number, pid_t group) {
  std::vector<int> waiting = waiting_jobs(shelf);
  // A sender clears the job from the lock only after recording it, so a killed one can leave the
  // name of a finished job there. What is left of its spool is then removed.
  if (std::find(waiting.begin(), waiting.end(), number) == waiting.end()) {
    unlink(shelf.job(number).c_str());  // recorded as its sender died
    return;
  }
  JobHeader header;
  off_t start = 0;
  struct stat info = {};
  int fd = open_own_file(shelf.job(number), O_RDONLY);
  if (fd < 0) return;  // recorded already
  bool known = job_header_read(fd, &header, &start) && fstat(fd, &info) == 0;
  close(fd);
  // A descriptor opened here does not show how far the command has read, so both time-outs are
  // granted in one sum: 5 + 60 = 65 s with the header's defaults.
  double bound = now_s() + header.timeout_s + header.command_timeout_s;
  while (process_group_runs(group) && now_s() < bound) {
    watch_open_job(shelf);
    tick();
  }
  if (process_group_runs(group)) process_group_stop(group, kCommandStopGraceMs);
  std::string reason = "the job's sender was killed while " +
                       described(header) +
                       " had the job; whether it printed is not known";
  // Recorded as failed even when the command ended by itself: it is not this process's child, so
  // its exit status cannot be had, and sending again could print the job twice.
  record_job(shelf, number, true, known ? info.st_size - start : 0,
             with_words(reason, shelf, number));
}

// Sends job `number` to one run of its command and records the outcome.
void send(const JobShelf& shelf, int lock, int number) {
  std::string why;
  int fd = open_own_file(shelf.job(number), O_RDONLY, 0, &why);
  if (fd < 0) {
    // A spool that is gone needs no record. Any other failure must leave one, or run_sender would
    // pick the same job again and again.
    if (errno != ENOENT) record_job(shelf, number, true, 0, why);
    return;
  }
  JobHeader h;
  off_t start = 0;
  struct stat info;
  if (!job_header_read(fd, &h, &start) || fstat(fd, &info) != 0) {
    close(fd);
    record_job(shelf, number, true, 0, "its spool has no header");
    return;
  }
  const long long size = info.st_size - start;
  // A job without bytes counts as sent and runs no command.
  if (size <= 0) {
    close(fd);
    record_job(shelf, number, false, 0, "");
    return;
  }
  int words = open_own_file(shelf.job(number, ".err"),
                            O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The command inherits this open file, and the two share one read offset. Setting it here makes
  // the command start after the header, and asking for it later tells how far the command has
  // read.
  lseek(fd, start, SEEK_SET);
  PrintCommand command;
  bool made =
      print_command_make(h.command, h.directory, fd, words, &command, &why);
  if (words >= 0) close(words);
  if (!made) {
    close(fd);
    record_job(shelf, number, true, size,
               "cannot run " + described(h) + ": " + why);
    return;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  // The command is still held here. The lock must name the job and its group before
  // print_command_go, so that after a kill the next sender finds the running command instead of
  // sending the job a second time.
  write_lock(lock, pid + "sending " + std::to_string(number) + " " +
                       std::to_string(command.group) + "\n");
  print_command_go(&command);
  // Counted from the start, so a command that never reads runs into the time-out too.
  double last_taken = now_s(), whole_since = 0;
  long long taken = 0;
  std::string reason;
  while (!print_command_ended(&command)) {
    watch_open_job(shelf);
    long long at = lseek(fd, 0, SEEK_CUR) - start;
    if (at > taken) {
      taken = at;
      last_taken = now_s();
    }
    // Progress in the offset restarts this bound. With 400 of 1000 bytes read and a time-out of 5
    // s, the command is stopped once the offset has stood at 400 for 5 s.
    if (taken < size && now_s() - last_taken >= h.timeout_s) {
      reason = "time-out: " + described(h) + " took no byte for " +
               seconds(h.timeout_s) + " (" + std::to_string(taken) + " of " +
               std::to_string(size) + " bytes taken)";
    } else if (taken >= size && whole_since == 0) {
      whole_since = now_s();
    } else if (taken >= size && now_s() - whole_since >= h.command_timeout_s) {
      reason = described(h) + " had its whole job but did not end within " +
               seconds(h.command_timeout_s);
    }
    if (!reason.empty()) {
      print_command_stop(&command, kCommandStopGraceMs);
      break;
    }
    tick();
  }
  // The command may have read its last bytes and ended between two ticks. Without this look a
  // quick command would be recorded as having left bytes behind.
  long long at = lseek(fd, 0, SEEK_CUR) - start;
  if (at > taken) taken = at;
  close(fd);
  struct stat marker;
  // The first reason found stands. The reset marker is asked before the status, because a command
  // ended by a signal also has a status other than 0, such as 143 for SIGTERM.
  if (reason.empty() &&
      lstat(shelf.job(number, ".reset").c_str(), &marker) == 0)
    reason = "ended by pcsim reset: " + described(h) +
             " had its whole job but had not ended";
  if (reason.empty() && command.status != 0)
    reason = described(h) + " failed (status " +
             std::to_string(command.status) + ")";
  if (reason.empty() && taken < size)
    reason = described(h) + " ended after taking " + std::to_string(taken) +
             " of " + std::to_string(size) + " bytes";
  if (reason.empty())
    record_job(shelf, number, false, size, "");
  else
    record_job(shelf, number, true, size, with_words(reason, shelf, number));
  write_lock(lock, pid);
}

int take_lock(const JobShelf& shelf, std::string* why) {
  int lock = open_own_file(shelf.lock(), O_RDWR | O_CREAT, 0644, why);
  if (lock < 0) return -1;
  if (flock(lock, LOCK_EX | LOCK_NB) == 0) return lock;
  close(lock);
  return -2;  // a sender runs
}

void run_sender(const JobShelf& shelf, int lock) {
  // print_command_go writes to a pipe whose reader may have died; that write must fail rather than
  // end the sender.
  signal(SIGPIPE, SIG_IGN);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, nullptr);
  for (;;) {
    pid_t group = 0;
    // Must be read before write_lock puts this process's id over the text, which is how a command
    // left by a killed sender is found.
    int left = sending_in(read_lock(lock), &group);
    write_lock(lock, std::to_string(getpid()) + "\n");
    if (left > 0) adopt(shelf, left, group);
    for (;;) {
      // Comes before waiting_jobs, so a job ended by this call is already in the list read next.
      // One job is sent per pass, and the list is then read anew.
      bool watching = watch_open_job(shelf);
      std::vector<int> waiting = waiting_jobs(shelf);
      if (!waiting.empty()) {
        send(shelf, lock, waiting[0]);
        continue;
      }
      if (!watching) break;
      tick();
    }
    // Let go, then look again: a job that came as the lock went has no
    // other sender.
    close(lock);
    if (!job_sender_needed(shelf)) return;
    std::string ignored;
    lock = take_lock(shelf, &ignored);
    if (lock < 0) return;
  }
}

}  // namespace

bool job_sender_start(const JobShelf& shelf, std::string* why) {
  std::string failure;
  int lock = take_lock(shelf, &failure);
  if (lock == -2) return true;
  if (lock < 0) {
    if (why) *why = failure;
    return false;
  }
  // The lock belongs to the open file, not to a process, so the child keeps holding it after the
  // parent closes its copy. The second fork detaches the sender, and the caller has only the
  // short-lived first child to reap.
  pid_t first = fork();
  if (first == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    lock = fcntl(lock, F_DUPFD_CLOEXEC, 3);
    // Closes the other inherited descriptors on both sides of the lock, so the long-lived sender
    // does not keep the caller's files and pipes open. With the lock at 3 there is nothing below
    // it, and this first call just fails.
    close_range(3, unsigned(lock - 1), 0);
    close_range(unsigned(lock + 1), ~0U, 0);
    run_sender(shelf, lock);
    _exit(0);
  }
  int fork_error = errno;
  close(lock);
  if (first < 0) {
    if (why)
      *why = std::string("cannot start a process: ") + strerror(fork_error);
    return false;
  }
  while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

bool job_sender_needed(const JobShelf& shelf) {
  if (!waiting_jobs(shelf).empty()) return true;
  JobHeader header;
  off_t start = 0;
  struct stat info;
  return job_spool_read(shelf.open_spool(), &header, &start, &info) &&
         header.idle_s > 0;
}

// Reads the text without taking the lock, so the answer may come from a killed sender, or be 0 in
// the moment between write_lock's emptying and writing.
int job_being_sent(const JobShelf& shelf, pid_t* group) {
  int lock = open_own_file(shelf.lock(), O_RDONLY);
  if (lock < 0) return 0;
  int number = sending_in(read_lock(lock), group);
  close(lock);
  return number;
}
