// Writing a print to a non-blocking descriptor as a printer takes it: every
// byte, waiting for the other end at most a time-out at a time, so that no
// route holds a run for longer. Alive is a byte taken: on a pipe or FIFO a
// reader that takes any byte (its unread bytes shrink) restarts the
// time-out, so a slow reader is never called dead for want of a whole free
// pipe page.
#ifndef PLATFORM_HOST_PRINTING_TIMED_WRITE_H_
#define PLATFORM_HOST_PRINTING_TIMED_WRITE_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/host/printing/print_outcome.h"

// Writes all `count` bytes of `bytes` to `fd`, waiting up to `timeout_ms`
// for the other end to take a byte whenever it takes none. On kFailed
// errno says why (0 when `fd` took no bytes without an error).
PrintOutcome write_within(int fd, const uint8_t* bytes, size_t count,
                          int timeout_ms);

#endif  // PLATFORM_HOST_PRINTING_TIMED_WRITE_H_
