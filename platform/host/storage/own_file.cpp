// Opening a machine directory's own files without following a link.
#include "platform/host/storage/own_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int open_own_file(const std::string& path, int flags, int mode,
                  std::string* error) {
  // Non-blocking for the open alone, so that a FIFO put there cannot hold
  // it.
  int fd =
      open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  int failure = errno;
  const char* why = nullptr;
  const char* not_regular =
      "not a regular file, which a machine directory's own file always is "
      "(remove it)";
  struct stat info;
  if (fd < 0) {
    if (failure == ELOOP)
      why =
          "a symbolic link, which a machine directory's own file never is "
          "(remove it)";
    // What a FIFO without a reader answers a non-blocking open for writing.
    if (failure == ENXIO) {
      failure = EINVAL;
      why = not_regular;
    }
  } else if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    failure = EINVAL;
    why = not_regular;
    close(fd);
    fd = -1;
  } else if (!(flags & O_NONBLOCK)) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0 && error) *error = path + ": " + (why ? why : strerror(failure));
  errno = failure;
  return fd;
}
