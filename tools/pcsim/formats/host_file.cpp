// Host files for pcsim commands, errors kept until close.
#include "tools/pcsim/formats/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/storage/whole_file.h"

HostFile::~HostFile() {
  if (file_ && owned_) fclose(file_);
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
      if (fd >= 0) ::close(fd);
      return false;
    }
  }
  struct stat info;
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
  file_ = fopen(path.c_str(), "wb");
  owned_ = true;
  if (!file_) {
    *error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

bool HostFile::open_memory(const std::string& name, std::string* bytes,
                           std::string* error) {
  writing_ = true;
  name_ = name;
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
  if (got < size && ferror(file_) && !failed_errno_) failed_errno_ = errno;
  return got;
}

bool HostFile::write(const void* data, size_t size) {
  if (fwrite(data, 1, size, file_) == size) return true;
  if (!failed_errno_) failed_errno_ = errno;
  return false;
}

bool HostFile::close(std::string* error) {
  if (!file_) return true;
  if (writing_ && fflush(file_) != 0 && !failed_errno_) failed_errno_ = errno;
  if (ferror(file_) && !failed_errno_) failed_errno_ = EIO;
  if (owned_ && fclose(file_) != 0 && !failed_errno_) failed_errno_ = errno;
  file_ = nullptr;
  if (memory_bytes_) {
    memory_bytes_->assign(memory_, memory_size_);
    free(memory_);
    memory_ = nullptr;
    memory_bytes_ = nullptr;
  }
  if (!failed_errno_) return true;
  *error = std::string(writing_ ? "cannot write " : "cannot read ") + name_ +
           ": " + strerror(failed_errno_);
  return false;
}
