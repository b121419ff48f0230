// The state as a run last read or wrote it in its machine directory: where
// it lies in the file, and its ends, so that a save can tell whether the
// file still holds it there. Its bytes are read again only when something
// asks for them (the keys a program takes): a load reads the pages straight
// into video memory, and most runs end after their save.
#ifndef PLATFORM_HOST_STORAGE_STORED_BYTES_H_
#define PLATFORM_HOST_STORAGE_STORED_BYTES_H_

#include <stddef.h>
#include <sys/types.h>

#include <string>
#include <string_view>

class StoredBytes {
 public:
  // Which file, where in it, and its first and last bytes as the save that
  // wrote them or the load that read them found them.
  struct Place {
    dev_t device = 0;
    ino_t inode = 0;
    size_t offset = 0;
    std::string ends;
  };

  StoredBytes() = default;

  // The `size` bytes at `place` of the file at `path`, as this run has
  // just read or written them there, read again when they are first asked
  // for; none when they can no longer be read then.
  static StoredBytes in_file(std::string path, Place place, size_t size);

  std::string_view view() const {
    if (!pending_.empty()) read_pending();
    return bytes_;
  }
  explicit operator std::string_view() const { return view(); }
  const Place& place() const { return place_; }

 private:
  void read_pending() const;

  // Mutable for the read on first look.
  mutable std::string bytes_;
  Place place_;
  mutable std::string pending_;  // the path of such bytes, until then
  size_t pending_size_ = 0;
};

#endif  // PLATFORM_HOST_STORAGE_STORED_BYTES_H_
