// Printer routes on the host. Every descriptor is non-blocking and every
// wait is a poll or a short sleep against a deadline, so no route can hold
// a run for longer than the time-out at a time.
#include "platform/host/printing/print_route.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/printing/timed_write.h"

namespace {

// Waits that cannot be polled for (a FIFO's reader, a lock, a reader
// draining its pipe) are retried at first often, then every 20 ms.
struct Backoff {
  explicit Backoff(int timeout_ms) {
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    long ns = deadline.tv_nsec + long(timeout_ms % 1000) * 1000000;
    deadline.tv_sec += timeout_ms / 1000 + ns / 1000000000;
    deadline.tv_nsec = ns % 1000000000;
  }
  // Sleeps a step; false once the deadline has passed.
  bool wait() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline.tv_sec ||
        (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec))
      return false;
    timespec pause = {0, step_ms * 1000000L};
    nanosleep(&pause, nullptr);
    if (step_ms < 20) step_ms *= 2;
    return true;
  }
  timespec deadline;
  int step_ms = 1;
};

std::string seconds(int timeout_ms) {
  return std::to_string((timeout_ms + 999) / 1000) + " s";
}

std::string errno_text() { return strerror(errno); }

PrintOutcome open_path(const std::string& path, int timeout_ms,
                       PrintRoute* route, std::string* why) {
  // A device is opened as it is; a file is created when missing.
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (!route_is_device(path)) flags |= O_CREAT;
  Backoff backoff(timeout_ms);
  int fd;
  // A FIFO without a reader refuses a non-blocking open with ENXIO.
  while ((fd = open(path.c_str(), flags, 0666)) < 0) {
    if (errno == EINTR) continue;
    if (errno != ENXIO) {
      *why = "cannot open " + path + ": " + errno_text();
      return PrintOutcome::kFailed;
    }
    if (!backoff.wait()) {
      *why = "time-out: nobody read " + path + " for " + seconds(timeout_ms);
      return PrintOutcome::kTimedOut;
    }
  }
  route->fd = fd;
  struct stat info;
  route->pipe_like = fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      *why = "cannot lock " + path + ": " + errno_text();
      return PrintOutcome::kFailed;
    }
    if (!backoff.wait()) {
      *why = "time-out: another print held " + path + " for " +
             seconds(timeout_ms);
      return PrintOutcome::kTimedOut;
    }
  }
  return PrintOutcome::kTaken;
}

// The first bytes sent to a FIFO count as taken once the reader has read
// them; a reader that has gone fails.
PrintOutcome wait_until_read(PrintRoute* route, int timeout_ms,
                             std::string* why) {
  Backoff backoff(timeout_ms);
  int fd = route->fd;
  for (;;) {
    int unread = 0;
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLERR)) break;
    if (ioctl(fd, FIONREAD, &unread) == 0 && unread == 0)
      return PrintOutcome::kTaken;
    if (!backoff.wait()) {
      *why = "time-out: " + route->target + " took no byte for " +
             seconds(timeout_ms);
      return PrintOutcome::kTimedOut;
    }
  }
  *why = route->target + " stopped taking the print";
  return PrintOutcome::kFailed;
}

}  // namespace

bool route_is_command(const std::string& target) {
  return !target.empty() && target[0] == '|';
}

bool route_is_device(const std::string& target) {
  return target.compare(0, 5, "/dev/") == 0;
}

PrintOutcome route_open(const std::string& target, int timeout_ms,
                        const PrintJobPlace& job, PrintRoute* route,
                        std::string* why) {
  *route = PrintRoute{};
  route->target = target;
  if (!route_is_command(target))
    return open_path(target, timeout_ms, route, why);
  if (job.shelf.directory.empty()) {
    *why = "a command's print jobs need a machine directory";
    return PrintOutcome::kFailed;
  }
  route->is_command = true;
  route->job = job;
  return PrintOutcome::kTaken;
}

PrintOutcome route_write(PrintRoute* route, const uint8_t* bytes, size_t count,
                         int timeout_ms, std::string* why) {
  if (route->is_command)
    return job_write(route->job, &route->writer, bytes, count, why);
  switch (write_within(route->fd, bytes, count, timeout_ms)) {
    case PrintOutcome::kTaken: break;
    case PrintOutcome::kTimedOut:
      *why = "time-out: " + route->target + " took no byte for " +
             seconds(timeout_ms);
      return PrintOutcome::kTimedOut;
    case PrintOutcome::kFailed:
      if (errno == EPIPE) {
        *why = route->target + " stopped taking the print";
      } else {
        *why = "cannot write to " + route->target + ": " +
               (errno != 0 ? errno_text() : std::string("it takes no bytes"));
      }
      return PrintOutcome::kFailed;
  }
  if (route->first_sent || !route->pipe_like) {
    route->first_sent = true;
    return PrintOutcome::kTaken;
  }
  route->first_sent = true;
  return wait_until_read(route, timeout_ms, why);
}

bool route_close(PrintRoute* route, std::string* why) {
  job_writer_close(&route->writer);
  if (route->fd < 0) return true;
  int closed = close(route->fd);
  route->fd = -1;
  if (closed == 0) return true;
  *why = "cannot write to " + route->target + ": " + errno_text();
  return false;
}

void route_abandon(PrintRoute* route) {
  if (route->fd >= 0) close(route->fd);
  route->fd = -1;
  job_writer_close(&route->writer);
}

bool route_refused(const std::string& target, std::string* why) {
  if (target.empty()) return false;
  if (route_is_command(target)) {
    if (target.find_first_not_of(" \t", 1) != std::string::npos) return false;
    *why = "a command route needs a command after '|'";
    return true;
  }
  std::error_code code;
  namespace fs = std::filesystem;
  if (fs::is_directory(target, code)) {
    *why = target + " is a directory";
    return true;
  }
  // A device, and the directory it is in, may appear when it is plugged in.
  if (route_is_device(target)) return false;
  fs::path folder = fs::path(target).parent_path();
  if (folder.empty() || fs::is_directory(folder, code)) return false;
  *why = fs::exists(folder, code)
             ? folder.string() + " is not a directory"
             : "directory " + folder.string() + " does not exist";
  return true;
}
