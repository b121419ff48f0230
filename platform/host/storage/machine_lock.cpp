// The machine directory's lock: an flock on its lock file, held through
// one open descriptor for the rest of the run.
#include "platform/host/storage/machine_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/own_file.h"
#include "platform/host/storage/parse_integer.h"

namespace {

int lock_fd = -1;
constexpr size_t kLabelSize = 64;

// Takes the lock, waiting or not; `taken` false means another run holds it.
bool lock_directory(const std::string& directory, bool wait, bool* taken,
                    std::string* error,
                    const std::function<void()>& on_long_wait = {}) {
  *taken = false;
  if (!make_machine_directory(directory, error)) return false;
  std::string path = directory + "/lock";
  int fd = open_own_file(path, O_RDWR | O_CREAT, 0644, error);
  if (fd < 0) return false;
  if (wait && on_long_wait) {
    // A second of quick tries first, so that a wait worth a word is told.
    constexpr auto kTold = std::chrono::seconds(1);
    auto start = std::chrono::steady_clock::now();
    while (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      if (std::chrono::steady_clock::now() - start >= kTold) {
        on_long_wait();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    bool busy = !wait && errno == EWOULDBLOCK;
    if (!busy) *error = "cannot lock " + path + ": " + strerror(errno);
    close(fd);
    return busy;
  }
  machine_unlock();
  lock_fd = fd;
  *taken = true;
  return true;
}

}  // namespace

bool machine_lock(const std::string& directory, std::string* error,
                  const std::function<void()>& on_long_wait) {
  bool taken = false;
  return lock_directory(directory, true, &taken, error, on_long_wait);
}

bool machine_try_lock(const std::string& directory, bool* taken,
                      std::string* error) {
  return lock_directory(directory, false, taken, error);
}

void machine_unlock() {
  if (lock_fd >= 0) close(lock_fd);
  lock_fd = -1;
}

void machine_lock_label(const std::string& name) {
  if (lock_fd < 0) return;
  // Always the same length, so that one write replaces the last label.
  std::string label = std::to_string(getpid()) + " " + name;
  label.resize(kLabelSize, '\n');
  label.back() = '\n';
  (void)!pwrite(lock_fd, label.data(), label.size(), 0);
}

bool machine_lock_holder(const std::string& directory, pid_t* pid,
                         std::string* name) {
  *pid = 0;
  *name = "a run";
  int fd = open_own_file(directory + "/lock", O_RDONLY);
  if (fd < 0) return false;
  // A shared lock is refused exactly while a run holds the machine.
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!held) flock(fd, LOCK_UN);
  char text[256];
  ssize_t got = held ? pread(fd, text, sizeof text - 1, 0) : 0;
  close(fd);
  if (!held) return false;
  std::string label(text, got > 0 ? size_t(got) : 0);
  size_t space = label.find(' '), end = label.find('\n');
  long number = 0;
  if (space != std::string::npos && end != std::string::npos &&
      end > space + 1 &&
      parse_integer(std::string_view(label).substr(0, space), 10, 1L,
                    0x7FFFFFFFL, &number)) {
    *pid = pid_t(number);
    *name = label.substr(space + 1, end - space - 1);
  }
  return true;
}
