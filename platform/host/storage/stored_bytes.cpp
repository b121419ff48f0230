// The state as a run last read or wrote it, read again when looked at.
#include "platform/host/storage/stored_bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

StoredBytes StoredBytes::in_file(std::string path, Place place, size_t size) {
  StoredBytes bytes;
  bytes.place_ = std::move(place);
  bytes.pending_ = std::move(path);
  bytes.pending_size_ = size;
  return bytes;
}

void StoredBytes::read_pending() const {
  const std::string path = std::move(pending_);
  // A moved-from string may still hold text, and view() takes a non-empty pending_ as a read still
  // owed; clearing it before the open makes even a failed read final.
  pending_.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  std::string read(pending_size_, '\0');
  size_t got = 0;
  while (got < read.size()) {
    ssize_t n = pread(fd, read.data() + got, read.size() - got,
                      off_t(place_.offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  // All or nothing: with 5000 bytes wanted and 4096 got before the file's end, bytes_ stays empty.
  if (got == read.size()) bytes_ = std::move(read);
}
