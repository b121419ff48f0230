// Reading and atomically replacing whole files, with POSIX calls so that
// every failure has its errno for the message.
#include "platform/host/storage/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

// open_for_reading, with the file's status in `info`.
int open_with_status(const std::string& path, struct stat* info,
                     std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = path + ": " + strerror(errno);
    return -1;
  }
  if (fstat(fd, info) != 0) info->st_mode = 0;
  if (S_ISFIFO(info->st_mode)) {
    pollfd ready = {fd, POLLIN, 0};
    int got;
    while ((got = poll(&ready, 1, kFifoWaitMilliseconds)) < 0 &&
           errno == EINTR) {
    }
    if (got == 0) {
      *error = path + ": a FIFO that sent nothing within " +
               std::to_string(kFifoWaitMilliseconds) +
               " ms (does a program write to it?)";
      close(fd);
      errno = ETIMEDOUT;
      return -1;
    }
  }
  // A read of a regular file never waits, with or without O_NONBLOCK.
  if (!S_ISREG(info->st_mode))
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int open_for_reading(const std::string& path, std::string* error) {
  struct stat info;
  return open_with_status(path, &info, error);
}

FileRead read_whole_file(const std::string& path, std::string* bytes,
                         std::string* error, FileKinds kinds, size_t limit,
                         struct stat* status) {
  struct stat info;
  int fd = open_with_status(path, &info, error);
  if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  bool regular = S_ISREG(info.st_mode);
  if (!regular && kinds == FileKinds::kRegularOnly) {
    *error = path + ": not a regular file";
    close(fd);
    return FileRead::kFailed;
  }
  if (status) *status = info;
  // Straight into `bytes`, with room for one byte more than fstat's size
  // (or a first 64 KB): the read that fills it is followed only by the one
  // that finds the end. A file that grows meanwhile grows the room, up to
  // one byte past the limit.
  const size_t most = limit == SIZE_MAX ? SIZE_MAX : limit + 1;
  size_t want = regular ? size_t(info.st_size) : size_t(64 * 1024);
  bytes->resize(std::min(want, limit) + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes->size()) {
      if (got > limit) break;
      bytes->resize(std::min(std::max(got * 2, got + 4096), most));
    }
    ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": " + strerror(errno);
      close(fd);
      return FileRead::kFailed;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  close(fd);
  if (got > limit) {
    *error = path + ": longer than " + std::to_string(limit) +
             " bytes, the most that is taken";
    return FileRead::kFailed;
  }
  bytes->resize(got);
  return FileRead::kRead;
}

std::string followed_path(const std::string& path) {
  std::filesystem::path target = path;
  std::error_code code;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, code);
       ++hops) {
    std::filesystem::path next = std::filesystem::read_symlink(target, code);
    if (code) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target.string();
}

bool write_pieces_at(int fd, const FilePiece* pieces, size_t count,
                     off_t offset) {
  // All the pieces in one call while it takes them whole, and on from
  // where a short write stopped: `next` is the first piece not yet written
  // whole, `done` how much of it is.
  iovec vectors[IOV_MAX];
  size_t next = 0, done = 0;
  while (next < count) {
    int n = 0;
    for (size_t i = next; i < count && n < IOV_MAX; ++i) {
      size_t skip = i == next ? done : 0;
      if (pieces[i].size == skip) continue;
      vectors[n].iov_base =
          const_cast<char*>(static_cast<const char*>(pieces[i].bytes) + skip);
      vectors[n++].iov_len = pieces[i].size - skip;
    }
    if (n == 0) break;
    ssize_t wrote = pwritev(fd, vectors, n, offset);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    offset += wrote;
    for (size_t left = size_t(wrote); left > 0;) {
      size_t rest = pieces[next].size - done;
      if (left < rest) {
        done += left;
        break;
      }
      left -= rest;
      ++next;
      done = 0;
    }
  }
  return true;
}

bool replace_file(const std::string& named, const FilePiece* pieces,
                  size_t count, std::string* error, AtLink at_link) {
  const std::string path =
      at_link == AtLink::kFollow ? followed_path(named) : named;
  std::string temp = path + ".new";
  // A new file of that name, never one a link there points to.
  unlink(temp.c_str());
  int fd = open(temp.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot save " + path + ": " + strerror(errno);
    return false;
  }
  bool ok = write_pieces_at(fd, pieces, count, 0);
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  errno = failure;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    *error = "cannot save " + path + ": " + strerror(errno) +
             "; the previous file is kept";
    unlink(temp.c_str());
  }
  return ok;
}

bool replace_whole_file(const std::string& named, const std::string& bytes,
                        std::string* error, AtLink at_link) {
  const FilePiece whole{bytes.data(), bytes.size()};
  return replace_file(named, &whole, 1, error, at_link);
}
