// Writing a print to a non-blocking descriptor as a printer takes it: every
// byte, waiting for the other end at most a time-out at a time, so that no
// route or command holds a run for longer.
#ifndef PLATFORM_HOST_PRINTING_TIMED_WRITE_H_
#define PLATFORM_HOST_PRINTING_TIMED_WRITE_H_

#include <stddef.h>
#include <stdint.h>

enum class TimedWrite { kWritten, kTimedOut, kFailed };

// Writes all `count` bytes of `bytes` to `fd`, waiting up to `timeout_ms`
// whenever it takes none. On kFailed errno says why (0 when `fd` took no
// bytes without an error).
TimedWrite write_within(int fd, const uint8_t* bytes, size_t count,
                        int timeout_ms);

#endif  // PLATFORM_HOST_PRINTING_TIMED_WRITE_H_
