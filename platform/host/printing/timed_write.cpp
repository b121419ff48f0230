// The timed write: write, and poll for room after EAGAIN.
#include "platform/host/printing/timed_write.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

// Sends the whole buffer to a non-blocking descriptor; `timeout_ms` bounds each wait for room, not
// the total.
TimedWrite write_within(int fd, const uint8_t* bytes, size_t count,
                        int timeout_ms) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= size_t(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd ready = {fd, POLLOUT, 0};
      // Only 0 is a time-out; after a signal or POLLERR the next write decides.
      if (poll(&ready, 1, timeout_ms) == 0) return TimedWrite::kTimedOut;
      continue;
    }
    // Clears a stale errno, which route_write reads to word its failure.
    if (written == 0) errno = 0;
    return TimedWrite::kFailed;
  }
  return TimedWrite::kWritten;
}
