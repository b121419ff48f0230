// Print jobs on the host: the runs' side (spooling) and the commands'
// (ending, waiting, telling). Runs and enders share the open spool under a
// flock on the spool itself, held for each append and for the end: an
// ender renames the spool under the lock, and a run that then finds its
// descriptor no longer names the spool opens a new job.
#include "platform/host/printing/print_job.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/host/printing/job_sender.h"
#include "platform/host/printing/print_command.h"
#include "platform/host/storage/own_file.h"

namespace {

void pause_ms(int ms) {
  timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

bool write_all(int fd, const void* data, size_t count) {
  const char* at = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t written = write(fd, at, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    at += written;
    count -= size_t(written);
  }
  return true;
}

enum class Opened { kCreated, kExists, kFailed };

// Opens a new job holding its header and the first `bytes`, made beside
// the spool and linked into place, so that a job is never seen without
// its header; kExists when another run opened one first.
Opened open_job(const PrintJobPlace& place, const uint8_t* bytes, size_t count,
                PrintJobWriter* writer, std::string* why) {
  if (job_command_missing(place.header.command, why)) return Opened::kFailed;
  const JobShelf& shelf = place.shelf;
  const std::string spool = shelf.open_spool();
  // A job that no sender could send is not opened.
  std::string failure;
  int lock = open_own_file(shelf.lock(), O_RDWR | O_CREAT, 0644, &failure);
  if (lock < 0) {
    *why = "cannot spool the print: " + failure;
    return Opened::kFailed;
  }
  close(lock);
  const std::string made = spool + ".new." + std::to_string(getpid());
  unlink(made.c_str());
  int fd =
      open_own_file(made, O_RDWR | O_CREAT | O_EXCL | O_APPEND, 0644, &failure);
  if (fd < 0) {
    *why = "cannot spool the print: " + failure;
    return Opened::kFailed;
  }
  const std::string header = job_header_text(place.header);
  if (!write_all(fd, header.data(), header.size()) ||
      !write_all(fd, bytes, count)) {
    *why = "cannot spool the print in " + spool + ": " + strerror(errno);
    close(fd);
    unlink(made.c_str());
    return Opened::kFailed;
  }
  if (link(made.c_str(), spool.c_str()) != 0) {
    int error = errno;
    close(fd);
    unlink(made.c_str());
    if (error == EEXIST) return Opened::kExists;
    *why = "cannot spool the print in " + spool + ": " + strerror(error);
    return Opened::kFailed;
  }
  unlink(made.c_str());
  writer->fd = fd;
  if (place.header.idle_s > 0) job_sender_start(shelf);
  return Opened::kCreated;
}

// A job that could not take a run's bytes is no whole job: it ends as
// failed, and its spool goes.
void fail_open_job(const JobShelf& shelf, long long size,
                   const std::string& reason) {
  int number = end_locked_job(shelf);
  if (number > 0) record_job(shelf, number, true, size, reason);
}

// `sending`: the job the sender names.
std::string state_word(const JobRecord& r, int sending) {
  switch (r.state) {
    case JobState::kWaiting: return sending == r.number ? "sending" : "waiting";
    case JobState::kSent: return "sent";
    case JobState::kFailed: return "failed";
  }
  return "";
}

}  // namespace

PrintOutcome job_write(const PrintJobPlace& place, PrintJobWriter* writer,
                       const uint8_t* bytes, size_t count, std::string* why) {
  const JobShelf& shelf = place.shelf;
  const std::string spool = shelf.open_spool();
  for (;;) {
    if (writer->fd < 0) {
      job_look_after(shelf);
      std::string failure;
      writer->fd = open_own_file(spool, O_RDWR | O_APPEND, 0, &failure);
      if (writer->fd < 0 && errno == ENOENT) {
        switch (open_job(place, bytes, count, writer, why)) {
          case Opened::kCreated: return PrintOutcome::kTaken;
          case Opened::kExists: continue;
          case Opened::kFailed: return PrintOutcome::kFailed;
        }
      }
      if (writer->fd < 0) {
        *why = "cannot spool the print: " + failure;
        return PrintOutcome::kFailed;
      }
    }
    if (!lock_file(writer->fd)) {
      *why = "cannot lock " + spool + ": " + strerror(errno);
      return PrintOutcome::kFailed;
    }
    if (still_named(writer->fd, spool)) break;
    job_writer_close(writer);
  }
  struct stat info;
  fstat(writer->fd, &info);
  if (!write_all(writer->fd, bytes, count)) {
    int error = errno;
    // The job has only part of this run's bytes: it cannot go out whole.
    int ignored = ftruncate(writer->fd, info.st_size);
    (void)ignored;
    const std::string reason =
        "the spool could not take the print: " + std::string(strerror(error));
    JobHeader header;
    off_t start = 0;
    if (!job_header_read(writer->fd, &header, &start)) start = 0;
    fail_open_job(shelf, info.st_size - start, reason);
    job_writer_close(writer);
    *why = "cannot spool the print in " + spool + ": " + strerror(error) +
           "; the print job is not sent";
    return PrintOutcome::kFailed;
  }
  flock(writer->fd, LOCK_UN);
  return PrintOutcome::kTaken;
}

void job_writer_close(PrintJobWriter* writer) {
  if (writer->fd >= 0) close(writer->fd);
  *writer = PrintJobWriter{};
}

int job_end(const JobShelf& shelf) {
  int number = end_open_job(shelf);
  job_look_after(shelf);
  return number;
}

bool job_wait(const JobShelf& shelf, int number, std::string* why) {
  for (int round = 0;; ++round) {
    // The spool is looked at first: its record is made before it goes.
    struct stat info;
    bool spooled = lstat(shelf.job(number).c_str(), &info) == 0;
    if (lstat(shelf.job(number, ".sent").c_str(), &info) == 0) return true;
    bool failed = lstat(shelf.job(number, ".failed").c_str(), &info) == 0;
    if (failed || lstat(shelf.job(number, ".told").c_str(), &info) == 0) {
      *why = "the print job's record is gone";
      for (const JobRecord& r : job_records(shelf))
        if (r.number == number) *why = r.reason;
      if (failed) mark_told(shelf, number);
      return false;
    }
    if (!spooled) {
      *why = "the print job is gone without a record";
      return false;
    }
    // A sender killed meanwhile is followed by another.
    if (round % 25 == 24 && !job_look_after(shelf, why)) return false;
    pause_ms(round < 500 ? 1 : 10);
  }
}

off_t job_open_size(const JobShelf& shelf) {
  int fd = open_own_file(shelf.open_spool(), O_RDONLY);
  if (fd < 0) return -1;
  JobHeader header;
  off_t start = 0;
  struct stat info;
  off_t size = -1;
  if (fstat(fd, &info) == 0)
    size = info.st_size - (job_header_read(fd, &header, &start) ? start : 0);
  close(fd);
  return size;
}

std::vector<std::string> job_lines(const JobShelf& shelf) {
  std::vector<std::string> lines;
  const int sending = job_being_sent(shelf);
  for (const JobRecord& r : job_records(shelf)) {
    std::string line = "job " + std::to_string(r.number) + ": " +
                       state_word(r, sending) + ", " + std::to_string(r.size) +
                       " bytes";
    if (r.state == JobState::kFailed) line += ": " + r.reason;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> job_tell_failures(const JobShelf& shelf) {
  std::vector<std::string> told;
  for (const JobRecord& r : job_records(shelf))
    if (!r.told && mark_told(shelf, r.number))
      told.push_back(shelf.port() + ": print job " + std::to_string(r.number) +
                     " (" + std::to_string(r.size) +
                     " bytes) failed: " + r.reason);
  return told;
}

std::string job_end_finished_command(const JobShelf& shelf) {
  pid_t group = 0;
  int number = job_being_sent(shelf, &group);
  if (number <= 0 || !process_group_runs(group)) return "";
  JobHeader header;
  off_t start = 0;
  struct stat info;
  if (!job_spool_read(shelf.job(number), &header, &start, &info)) return "";
  // What the command has taken: its input's offset.
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/fdinfo/0", int(group));
  FILE* fdinfo = fopen(path, "re");
  long long position = -1;
  if (fdinfo) {
    if (fscanf(fdinfo, "pos: %lld", &position) != 1) position = -1;
    fclose(fdinfo);
  }
  if (position < info.st_size) return "";
  int marker =
      open_own_file(shelf.job(number, ".reset"), O_WRONLY | O_CREAT, 0644);
  if (marker >= 0) close(marker);
  process_group_stop(group, kCommandStopGraceMs);
  return shelf.port() + ": ended command '" + header.command +
         "', which had had its whole print job " + std::to_string(number) +
         " (" + std::to_string(info.st_size - start) + " bytes) and still ran";
}

bool job_look_after(const JobShelf& shelf, std::string* why) {
  return !job_sender_needed(shelf) || job_sender_start(shelf, why);
}

bool job_command_missing(const std::string& command, std::string* why) {
  static const char* const kShellWords[] = {
      "if",      "then",     "else",   "elif",   "fi",    "case",   "esac",
      "for",     "while",    "until",  "do",     "done",  "{",      "}",
      "!",       "[",        ".",      ":",      "alias", "break",  "cd",
      "command", "continue", "echo",   "eval",   "exec",  "exit",   "export",
      "false",   "getopts",  "hash",   "kill",   "local", "printf", "pwd",
      "read",    "readonly", "return", "set",    "shift", "test",   "times",
      "trap",    "true",     "type",   "ulimit", "umask", "unset",  "wait"};
  size_t at = 0;
  std::string word;
  // The first word that is not an assignment.
  for (;;) {
    at = command.find_first_not_of(" \t", at);
    if (at == std::string::npos) return false;
    size_t end = command.find_first_of(" \t;&|<>()", at);
    word = command.substr(at, end == std::string::npos ? end : end - at);
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) break;
    if (end == std::string::npos) return false;
    at = end;
  }
  // Only a plain name is looked up; anything the shell would expand first
  // is left to it.
  if (word.empty() ||
      word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
                             "VWXYZ0123456789._/+-") != std::string::npos)
    return false;
  for (const char* w : kShellWords)
    if (word == w) return false;
  if (word.find('/') != std::string::npos) {
    if (access(word.c_str(), X_OK) == 0) return false;
  } else {
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
      size_t colon = folders.find(':', from);
      std::string folder = folders.substr(
          from, colon == std::string::npos ? colon : colon - from);
      std::string file = (folder.empty() ? "." : folder) + "/" + word;
      struct stat info;
      if (access(file.c_str(), X_OK) == 0 && stat(file.c_str(), &info) == 0 &&
          S_ISREG(info.st_mode))
        return false;
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  *why = "command '" + command + "' cannot run: " + word + ": not found";
  return true;
}
