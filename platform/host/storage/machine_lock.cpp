// The machine directory's lock: an flock on its lock file, held through
// one open descriptor for the rest of the run.
#include "platform/host/storage/machine_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace {

int lock_fd = -1;

// Takes the lock, waiting or not; `taken` false means another run holds it.
bool lock_directory(const std::string& directory, bool wait, bool* taken,
                    std::string* error) {
  *taken = false;
  std::error_code code;
  std::filesystem::create_directories(directory, code);
  if (code) {
    *error = "cannot create machine directory " + directory + ": " +
             code.message();
    return false;
  }
  std::string path = directory + "/lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + strerror(errno);
    return false;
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

bool machine_lock(const std::string& directory, std::string* error) {
  bool taken = false;
  return lock_directory(directory, true, &taken, error);
}

bool machine_try_lock(const std::string& directory, bool* taken,
                      std::string* error) {
  return lock_directory(directory, false, taken, error);
}

void machine_unlock() {
  if (lock_fd >= 0) close(lock_fd);
  lock_fd = -1;
}
