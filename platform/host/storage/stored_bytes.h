// The bytes of a machine file as a run last read or wrote them: the file
// itself mapped read-only, or a copy in memory. Mapping the state file
// takes it from the page cache in one call, where a read copies it into
// fresh memory a page fault a page. Whoever holds the machine's lock is
// the only one to change its files, and only by rename, so the mapped
// file stays what was read. A file a run has just written is mapped only
// when something looks at it again: most runs end after their save.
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

  // The file at `path`, as this run has just written it, mapped when its
  // bytes are first asked for; none when it can no longer be mapped then.
  static StoredBytes written(std::string path);

  std::string_view view() const {
    if (!pending_.empty()) map_pending();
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
  void map_pending() const;
  // Moves what `other` holds into this, which holds nothing, leaving
  // `other` empty; const for map_pending, over the mutable members.
  void take(StoredBytes& other) const;

  // Mutable for the mapping on first look at a file written by this run.
  mutable const char* map_ = nullptr;
  mutable size_t size_ = 0;
  mutable int file_ = -1;
  mutable std::string own_;
  mutable std::string pending_;  // the path of such a file, until then
};

FileRead map_whole_file(const std::string& path, StoredBytes* bytes,
                        std::string* error, struct stat* status);

#endif  // PLATFORM_HOST_STORAGE_STORED_BYTES_H_
