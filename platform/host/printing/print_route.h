// The host end of one printer: a file (appended to), a device, a FIFO or a
// "|command", which takes print jobs (print_job.h). A route behaves as a
// printer with a time-out: whatever takes no byte for the time-out (a FIFO
// nobody opens or reads, a file another print holds) answers "timed out"
// instead of blocking, and whatever refuses bytes answers "failed" at once.
// A command's bytes are spooled, so a run never waits on the command.
//
// A print is one run's bytes to one printer, and it goes whole into a file,
// device or FIFO: the route is locked (flock) from its opening, before the
// first byte, to its closing after the last, so a second print to the same
// target, from this machine or another, waits its turn (within the
// time-out). A lock rather than one append of the whole print, because a
// print can run to hundreds of MB and is never held in memory.
#ifndef PLATFORM_HOST_PRINTING_PRINT_ROUTE_H_
#define PLATFORM_HOST_PRINTING_PRINT_ROUTE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/host/printing/print_job.h"
#include "platform/host/printing/print_outcome.h"

struct PrintRoute {
  std::string target;  // as set: a path or "|command"
  int fd = -1;         // a file, device or FIFO, locked for the print
  bool is_command = false;
  PrintJobPlace job;  // when is_command: its jobs
  PrintJobWriter writer;
  bool pipe_like = false;  // a FIFO: bytes count as taken once read
  bool first_sent = false;
};

// Whether `target` is a command: it starts with '|', the command after it.
bool route_is_command(const std::string& target);

// Whether `target` names a device: a path under /dev/, opened as it is,
// never created, and never a capture to read back.
bool route_is_device(const std::string& target);

// Opens `target` for a print, waiting at most `timeout_ms` for a FIFO's
// reader or for another print's lock; a command's jobs are kept as `job`
// says. `why` is one line without the printer's name.
PrintOutcome route_open(const std::string& target, int timeout_ms,
                        const PrintJobPlace& job, PrintRoute* route,
                        std::string* why);

// Writes all of `bytes`. Timed out when the route takes no byte for
// `timeout_ms`; the first write to a FIFO also waits until its reader has
// read it, so that a reader that never reads shows on the first byte. A
// command's bytes go to its open job.
PrintOutcome route_write(PrintRoute* route, const uint8_t* bytes, size_t count,
                         int timeout_ms, std::string* why);

// Ends the print's output: a file or device is closed and unlocked; a
// command's job is left open for more. False with `why` when the close
// fails.
bool route_close(PrintRoute* route, std::string* why);

// Gives the print up: the target is closed.
void route_abandon(PrintRoute* route);

// Why `target` can never work as a route, or false when it might: an empty
// command, a directory, a file in a directory that does not exist (a
// device under /dev/ is taken, since it may appear when plugged in).
bool route_refused(const std::string& target, std::string* why);

#endif  // PLATFORM_HOST_PRINTING_PRINT_ROUTE_H_
