// Peeking at a machine directory: the files as they stand, read without
// the lock, the published state preferred while a run works.
#include "platform/host/run/machine_peek.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/run/key_inbox.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/own_file.h"

namespace {

constexpr char kMonitorsName[] = "monitors";
constexpr int kWaitLooks = 20;
constexpr useconds_t kWaitLookMicroseconds = 5000;

// Whether process `pid` is stopped by a signal: its state in /proc, the
// letter after its name, is T (or t, stopped by a tracer).
bool process_stopped(pid_t pid) {
  int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[512];
  ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  std::string stat(buffer, got > 0 ? size_t(got) : 0);
  size_t name_end = stat.rfind(") ");
  return name_end != std::string::npos && name_end + 2 < stat.size() &&
         (stat[name_end + 2] == 'T' || stat[name_end + 2] == 't');
}

}  // namespace

bool machine_peek(const std::string& directory, Machine* m, MachineFiles* files,
                  std::string* error) {
  files->directory = directory;
  // A directory that has gone holds no machine, not one just switched on.
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) {
    bool gone = errno == ENOENT || errno == ENOTDIR;
    *error = "the machine directory " + directory +
             (gone ? " is gone" : std::string(": ") + strerror(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *error = "the machine directory " + directory + " is not a directory";
    return false;
  }
  pid_t pid = 0;
  std::string name;
  if (machine_lock_holder(directory, &pid, &name)) {
    bool found = false;
    if (!machine_load_published(m, files, &found, error)) return false;
    if (found) return true;
  }
  bool first_use = false;
  if (!machine_load(m, files, true, &first_use, error)) return false;
  if (first_use) power_on(m);
  return true;
}

bool machine_running(const std::string& directory, RunningProgram* who) {
  *who = RunningProgram();
  if (!machine_lock_holder(directory, &who->pid, &who->name)) return false;
  // A program that tests for a key again and again holds the wait only
  // for each test: a few looks over a while find it between two.
  for (int look = 0; look < kWaitLooks && !who->waiting_for_key; ++look) {
    if (look > 0) usleep(kWaitLookMicroseconds);
    who->waiting_for_key = program_waits_for_key(directory);
  }
  who->stopped = who->pid != 0 && process_stopped(who->pid);
  return true;
}

std::string running_program_text(const RunningProgram& who) {
  if (who.pid == 0) return who.name;
  return who.name + " (pid " + std::to_string(who.pid) + ")";
}

int monitor_announce(const std::string& directory) {
  int fd = open_own_file(directory + "/" + kMonitorsName, O_RDWR | O_CREAT);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_SH) == 0) return fd;
  close(fd);
  return -1;
}

bool monitor_watching(const std::string& directory) {
  int fd = open_own_file(directory + "/" + kMonitorsName, O_RDONLY);
  if (fd < 0) return false;
  // An exclusive lock is refused exactly while a monitor holds its share.
  bool watched = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return watched;
}
