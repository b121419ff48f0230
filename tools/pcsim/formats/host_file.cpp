// Host files for pcsim commands, errors kept until close.
#include "tools/pcsim/formats/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/storage/whole_file.h"

namespace {

// The directory part of `path`, "." for a name without one.
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A slash at position 0 names the root, which substr() would make an empty string: "/a" gives
  // "/", "out/a" gives "out".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a new file beside `target`, named after it and hidden, with the
// mode a new file gets (0666 less the umask): its descriptor and name, or
// -1 with errno.
int make_file_beside(const std::string& target, std::string* name) {
  // The head keeps its slash: with serial 0 in process 42, "out/a.pcx" gives "out/.a.pcx.42-0".
  // Staying in the target's directory matters because rename() in close() cannot move a file to
  // another file system.
  size_t slash = target.rfind('/');
  std::string head =
      slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string tail = target.substr(head.size());
  static unsigned serial = 0;
  for (int tries = 0; tries < 100; ++tries) {
    *name = head + "." + tail + "." + std::to_string(getpid()) + "-" +
            std::to_string(serial++);
    int fd = ::open(name->c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken leads to another try; any other error goes straight back with its
    // errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

// new_file_ is non-empty only until the rename, so an object dropped before close() takes its
// unfinished file with it. The memory buffer is freed after fclose(), which may still write to it.
HostFile::~HostFile() {
  if (file_ && owned_) fclose(file_);
  if (!new_file_.empty()) unlink(new_file_.c_str());
  free(memory_);
}

bool HostFile::open_read(const std::string& path, std::string* error) {
  writing_ = false;
  if (path == "-") {
    file_ = stdin;
    owned_ = false;
    name_ = "standard input";
  } else {
    name_ = path;
    std::string why;
    int fd = open_for_reading(path, &why);
    file_ = fd < 0 ? nullptr : fdopen(fd, "rb");
    owned_ = true;
    if (!file_) {
      *error = "cannot read " + (fd < 0 ? why : path + ": " + strerror(errno));
      // A failed fdopen() leaves the descriptor open, and closing it waits until the message has
      // used errno.
      if (fd >= 0) ::close(fd);
      return false;
    }
  }
  struct stat info;
  // Asking the open stream rather than the path also catches a standard input redirected from a
  // directory.
  if (fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
    *error = name_ + " is a directory";
    return false;
  }
  return true;
}

bool HostFile::open_write(const std::string& path, std::string* error) {
  writing_ = true;
  if (path == "-") {
    file_ = stdout;
    owned_ = false;
    name_ = "standard output";
    return true;
  }
  name_ = path;
  owned_ = true;
  // Links are followed first, since rename() onto a link would replace the link itself.
  const std::string target = followed_path(path);
  struct stat info;
  bool exists = stat(target.c_str(), &info) == 0;
  // A name of the system's for an open file (/dev/stdout, /dev/fd/N) is
  // that file as the shell opened it: written as it is, at its end, so that
  // neither its other names nor what went before (>>) are lost.
  bool system_name =
      path.compare(0, 5, "/dev/") == 0 || path.compare(0, 6, "/proc/") == 0;
  if (exists &&
      (system_name || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))) {
    // new_file_ stays empty here, so close() has nothing to rename.
    file_ = fopen(path.c_str(), system_name ? "ab" : "wb");
    if (!file_) {
      *error = "cannot write " + path + ": " + strerror(errno);
      return false;
    }
    return true;
  }
  // What the old file would refuse, the new one refuses too.
  if (exists && S_ISDIR(info.st_mode)) errno = EISDIR;
  // A rename needs write permission on the directory, not on the file, so without access() a
  // read-only file would be replaced.
  if (exists && (S_ISDIR(info.st_mode) || access(target.c_str(), W_OK) != 0)) {
    *error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  std::string made;
  int fd = make_file_beside(target, &made);
  if (fd < 0) {
    *error = "cannot write " + path + ": " +
             (exists ? "no new file can be made beside it in " +
                           directory_of(target) + ": "
                     : std::string()) +
             strerror(errno);
    return false;
  }
  // Recorded before fdopen(), so that the destructor removes the new file if that fails.
  new_file_ = made;
  target_ = target;
  if (exists) fchmod(fd, info.st_mode & 07777);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    *error = "cannot write " + path + ": " + strerror(errno);
    ::close(fd);
    return false;
  }
  return true;
}

bool HostFile::open_memory(const std::string& name, std::string* bytes,
                           std::string* error) {
  writing_ = true;
  name_ = name;
  // The C library brings memory_ and memory_size_ up to date only at a flush or close, so finish()
  // reads them after fclose().
  file_ = open_memstream(&memory_, &memory_size_);
  owned_ = true;
  memory_bytes_ = bytes;
  if (!file_) {
    *error = "cannot write " + name + ": " + strerror(errno);
    return false;
  }
  return true;
}

size_t HostFile::read(void* buffer, size_t size) {
  size_t got = fread(buffer, 1, size, file_);
  // A short count at the end of the file is no failure, so ferror() decides; an errno already kept
  // is not overwritten.
  if (got < size && ferror(file_) && !failed_errno_) failed_errno_ = errno;
  return got;
}

bool HostFile::write(const void* data, size_t size) {
  if (fwrite(data, 1, size, file_) == size) return true;
  if (!failed_errno_) failed_errno_ = errno;
  return false;
}

bool HostFile::failed(std::string* error) {
  if (!new_file_.empty()) unlink(new_file_.c_str());
  new_file_.clear();
  *error = std::string(writing_ ? "cannot write " : "cannot read ") + name_ +
           ": " + strerror(failed_errno_);
  return false;
}

bool HostFile::finish(std::string* error) {
  // After an earlier finish() there is no stream left, and the kept errno alone gives the answer;
  // this lets close() follow finish().
  if (!file_) return failed_errno_ == 0 || failed(error);
  if (writing_ && fflush(file_) != 0 && !failed_errno_) failed_errno_ = errno;
  // Code writing through stream() can set the error flag without an errno being kept here, so EIO
  // stands for it.
  if (ferror(file_) && !failed_errno_) failed_errno_ = EIO;
  // The order of the tests matters: an owned file is closed even when a failure is already kept.
  if (owned_ && fclose(file_) != 0 && !failed_errno_) failed_errno_ = errno;
  file_ = nullptr;
  if (memory_bytes_) {
    memory_bytes_->assign(memory_, memory_size_);
    free(memory_);
    memory_ = nullptr;
    memory_bytes_ = nullptr;
  }
  return failed_errno_ == 0 || failed(error);
}

// The rename comes only after finish() succeeds, so the target never receives a partly written
// file. Clearing new_file_ then tells the destructor that nothing is left to remove.
bool HostFile::close(std::string* error) {
  if (!finish(error)) return false;
  if (new_file_.empty()) return true;
  bool placed = rename(new_file_.c_str(), target_.c_str()) == 0;
  if (!placed) failed_errno_ = errno;
  if (placed) new_file_.clear();
  return placed || failed(error);
}
