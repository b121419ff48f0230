// Machine files mapped read-only, or held in memory.
#include "platform/host/storage/stored_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Keeps a file's bytes in one of three states: a path still to be mapped, a live mapping with its
// open descriptor, or a string in memory. take() hands a source's state over and empties its map,
// descriptor and path, so that one object alone releases them, in unmap(). Copy assignment builds
// a temporary copy and moves it in, so the target ends up with bytes in memory.
StoredBytes& StoredBytes::operator=(const StoredBytes& other) {
  if (this != &other) *this = StoredBytes(other);
  return *this;
}

StoredBytes::StoredBytes(StoredBytes&& other) noexcept { take(other); }

StoredBytes& StoredBytes::operator=(StoredBytes&& other) noexcept {
  if (this != &other) {
    // Must come before take(), which overwrites map_ and file_ without releasing what they held.
    unmap();
    take(other);
  }
  return *this;
}

void StoredBytes::take(StoredBytes& other) const {
  map_ = other.map_;
  size_ = other.size_;
  file_ = other.file_;
  own_ = std::move(other.own_);
  pending_ = std::move(other.pending_);
  other.map_ = nullptr;
  other.size_ = 0;
  other.file_ = -1;
  other.pending_.clear();
}

StoredBytes::~StoredBytes() { unmap(); }

StoredBytes StoredBytes::written(std::string path) {
  StoredBytes bytes;
  bytes.pending_ = std::move(path);
  return bytes;
}

void StoredBytes::map_pending() const {
  // The path leaves pending_ before the attempt, so a failed mapping is not tried again: view()
  // then finds neither map nor path and gives the empty own_.
  std::string path = std::move(pending_);
  pending_.clear();
  StoredBytes mapped;
  std::string error;
  struct stat status;
  if (map_whole_file(path, &mapped, &error, &status) == FileRead::kRead)
    take(mapped);
}

void StoredBytes::unmap() {
  if (map_) munmap(const_cast<char*>(map_), size_);
  if (file_ >= 0) close(file_);
  map_ = nullptr;
  size_ = 0;
  file_ = -1;
  pending_.clear();
}

FileRead map_whole_file(const std::string& path, StoredBytes* bytes,
                        std::string* error, struct stat* status) {
  // Without waiting for a writer, should it be a FIFO: read_whole_file
  // then refuses what is not a regular file.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  void* map = MAP_FAILED;
  if (fd >= 0) {
    if (fstat(fd, status) == 0 && S_ISREG(status->st_mode) &&
        status->st_size > 0)
      map = mmap(nullptr, size_t(status->st_size), PROT_READ,
                 MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED) close(fd);
  }
  // Reached for a failed open, an empty file and a failed map alike; reading the path afresh
  // yields the result and error text for each.
  if (map == MAP_FAILED) {
    std::string read;
    FileRead result = read_whole_file(
        path, &read, error, FileKinds::kRegularOnly, SIZE_MAX, status);
    if (result == FileRead::kRead) *bytes = StoredBytes(std::move(read));
    return result;
  }
  *bytes = StoredBytes();
  bytes->map_ = static_cast<const char*>(map);
  bytes->size_ = size_t(status->st_size);
  bytes->file_ = fd;
  return FileRead::kRead;
}
