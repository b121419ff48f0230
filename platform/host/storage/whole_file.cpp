// Reading and atomically replacing whole files, with POSIX calls so that
// every failure has its errno for the message.
#include "platform/host/storage/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

FileRead read_whole_file(const std::string& path, std::string* bytes,
                         std::string* error, FileKinds kinds) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::kMissing;
    *error = path + ": " + strerror(errno);
    return FileRead::kFailed;
  }
  struct stat info;
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!regular && kinds == FileKinds::kRegularOnly) {
    *error = path + ": not a regular file";
    close(fd);
    return FileRead::kFailed;
  }
  bytes->clear();
  if (regular) bytes->reserve(size_t(info.st_size));
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": " + strerror(errno);
      close(fd);
      return FileRead::kFailed;
    }
    if (n == 0) break;
    bytes->append(chunk, size_t(n));
  }
  close(fd);
  return FileRead::kRead;
}

namespace {

// The file that `path` names in the end: a symbolic link (or a chain of
// them) is followed, relative targets counting from the link's directory,
// so that replacing the file keeps the link.
std::string link_target(const std::string& path) {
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

}  // namespace

bool replace_whole_file(const std::string& named, const std::string& bytes,
                        std::string* error) {
  const std::string path = link_target(named);
  std::string temp = path + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot save " + path + ": " + strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += size_t(n);
  }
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
