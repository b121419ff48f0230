// The machine directory's lock: an flock on its lock file, held through
// one open descriptor for the rest of the run.
#include "platform/host/machine_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace {

int lock_fd = -1;

}  // namespace

bool machine_lock(const std::string& directory, std::string* error) {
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
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = "cannot lock " + path + ": " + strerror(errno);
    close(fd);
    return false;
  }
  machine_unlock();
  lock_fd = fd;
  return true;
}

void machine_unlock() {
  if (lock_fd >= 0) close(lock_fd);
  lock_fd = -1;
}
