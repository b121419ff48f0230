// The bytes of a machine file as a run last read or wrote them: the file
// itself mapped read-only, or a copy in memory. Mapping the state file
// takes it from the page cache in one call, where a read copies it into
// fresh memory a page fault a page. Whoever holds the machine's lock is
// the only one to change its files, and only by rename, so the mapped
// file stays what was read.
#ifndef PLATFORM_HOST_STORAGE_STORED_BYTES_H_
#define PLATFORM_HOST_STORAGE_STORED_BYTES_H_

#include <stddef.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/host/storage/whole_file.h"

class StoredBytes {
 public:
  StoredBytes() = default;
  explicit StoredBytes(std::string bytes) : own_(std::move(bytes)) {}
  // A copy holds the bytes in memory.
  StoredBytes(const StoredBytes& other) : own_(other.view()) {}
  StoredBytes& operator=(const StoredBytes& other);
  StoredBytes(StoredBytes&& other) noexcept;
  StoredBytes& operator=(StoredBytes&& other) noexcept;
  ~StoredBytes();

  std::string_view view() const {
    return map_ ? std::string_view(map_, size_) : std::string_view(own_);
  }
  explicit operator std::string_view() const { return view(); }
  // The mapped file's descriptor, open for reading while the map lasts, so
  // that parts of it can be mapped elsewhere; -1 for bytes in memory.
  int file() const { return file_; }

  // Maps the regular file at `path` into `bytes` (an empty file, or one
  // that cannot be mapped, is read instead), with its fstat in `status`.
  // Results and errors as read_whole_file's with FileKinds::kRegularOnly.
  friend FileRead map_whole_file(const std::string& path, StoredBytes* bytes,
                                 std::string* error, struct stat* status);

 private:
  void unmap();

  const char* map_ = nullptr;
  size_t size_ = 0;
  int file_ = -1;
  std::string own_;
};

FileRead map_whole_file(const std::string& path, StoredBytes* bytes,
                        std::string* error, struct stat* status);

#endif  // PLATFORM_HOST_STORAGE_STORED_BYTES_H_
