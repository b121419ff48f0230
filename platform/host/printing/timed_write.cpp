// The timed write: write, and after EAGAIN poll for room in short slices,
// looking between them at what the reader has taken.
#include "platform/host/printing/timed_write.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace {

// How often a full pipe is looked at for a byte its reader took.
constexpr int kSliceMs = 50;

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

PrintOutcome write_within(int fd, const uint8_t* bytes, size_t count,
                          int timeout_ms) {
  long long last_taken = now_ms();
  int unread_before = -1;
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= size_t(written);
      last_taken = now_ms();
      unread_before = -1;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      long long left = last_taken + timeout_ms - now_ms();
      if (left <= 0) return PrintOutcome::kTimedOut;
      pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, int(left < kSliceMs ? left : kSliceMs)) > 0) continue;
      int unread = 0;
      if (ioctl(fd, FIONREAD, &unread) == 0) {
        if (unread_before >= 0 && unread < unread_before) last_taken = now_ms();
        unread_before = unread;
      }
      continue;
    }
    if (written == 0) errno = 0;
    return PrintOutcome::kFailed;
  }
  return PrintOutcome::kTaken;
}
