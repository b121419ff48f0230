// Reading the state file's newest whole state by copy, and saving into
// its older slot in place: no rename over the file, whose blocks ext4
// would then write out at once, and no mapping, which a file cut short
// under it would turn into SIGBUS.
#include "platform/host/storage/state_store.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/storage/state_file.h"

namespace {

// Reads up to `size` bytes at `offset` of `fd` into `into`: how many came,
// fewer at the file's end.
size_t read_at_into(int fd, size_t offset, char* into, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, into + got, size - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  return got;
}

// Up to `size` bytes at `offset` of `fd`, fewer at the file's end.
std::string read_at(int fd, size_t offset, size_t size) {
  std::string bytes(size, '\0');
  bytes.resize(read_at_into(fd, offset, bytes.data(), size));
  return bytes;
}

// Fills the `count` vectors from `offset` of `fd` on, short reads
// continued; false when the file ends first.
bool read_vectors_at(int fd, iovec* vectors, int count, size_t offset) {
  while (count > 0) {
    ssize_t n = preadv(fd, vectors, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    offset += size_t(n);
    for (size_t left = size_t(n); left > 0 && count > 0;) {
      if (left < vectors->iov_len) {
        vectors->iov_base = static_cast<char*>(vectors->iov_base) + left;
        vectors->iov_len -= left;
        break;
      }
      left -= vectors->iov_len;
      ++vectors;
      --count;
    }
  }
  return true;
}

// What tells a state in a file from another without reading it all: its
// head (which holds its sequence number and size) and its checksum.
std::string ends_of(std::string_view head, std::string_view checksum) {
  return std::string(head.substr(0, kStateHeadSize)).append(checksum);
}

// Loads the state in `slot` of the file open as `fd` (of `file_size`
// bytes) into `m`, `head` holding the file's first kStatePageSize bytes
// from the slot's start: from version 4 on its pages read straight into
// m's video memory, before it the whole state read and parsed. `ends` gets
// the ends of the state loaded, from the bytes the load read.
bool load_slot(int fd, const StateSlot& slot, std::string_view head,
               size_t file_size, Machine* m, std::string* ends,
               std::string* error) {
  StateHead said;
  if (!read_state_head(head, &said) || !state_pages_aligned(said)) {
    std::string bytes = read_at(fd, slot.offset, slot.size);
    if (!parse_state(bytes, m, error)) return false;
    *ends = ends_of(bytes, std::string_view(bytes).substr(bytes.size() - 4));
    return true;
  }
  // One state alone in its file before the slots: the file's whole size.
  if (!state_in_slot(said) && file_size != said.size) {
    *error = file_size < said.size ? "truncated machine state"
                                   : "damaged machine state (wrong size)";
    return false;
  }
  // The last vector is the checksum's: kept as read, for the ends.
  std::string checksum;
  if (!load_state_into(
          head, m,
          [&](iovec* vectors, int count) {
            const char* sealed =
                static_cast<const char*>(vectors[count - 1].iov_base);
            if (!read_vectors_at(fd, vectors, count,
                                 slot.offset + kStatePageSize))
              return false;
            checksum.assign(sealed, 4);
            return true;
          },
          error))
    return false;
  *ends = ends_of(head, checksum);
  return true;
}

std::string ends_of(const StatePieces& pieces) {
  return ends_of(
      pieces.head,
      std::string_view(reinterpret_cast<const char*>(pieces.checksum),
                       sizeof pieces.checksum));
}

// The ends of the state at `place` of the file open as `fd`, `size` bytes
// long, as they stand now.
std::string ends_in_file(int fd, size_t offset, size_t size) {
  return ends_of(read_at(fd, offset, kStateHeadSize),
                 read_at(fd, offset + size - 4, 4));
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// How many times a load reads the file again when it found no whole state
// while the file changed under it: a save in place by the machine's run,
// which a watcher does not wait for, leaves the other state whole.
constexpr int kLoadAttempts = 3;

enum class InPlace { kSaved, kFailed, kNotTried };

// Writes `pieces` into the slot of the file at `path` that does not hold
// `stored`, when the file still holds it: the same file, the same state
// in the same place, of this build's version. kNotTried, having written
// nothing, when it is not so.
InPlace save_in_place(const std::string& path, const StoredBytes& stored,
                      const StatePieces& pieces,
                      std::optional<StoredBytes>* record, std::string* error) {
  const StoredBytes::Place& place = stored.place();
  StateHead head, mine;
  if (!read_state_head(place.ends, &head) ||
      !read_state_head(pieces.head, &mine) || head.version != mine.version)
    return InPlace::kNotTried;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return InPlace::kNotTried;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_dev != place.device || info.st_ino != place.inode ||
      ends_in_file(fd, place.offset, head.size) != place.ends) {
    close(fd);
    return InPlace::kNotTried;
  }
  const size_t target = place.offset == 0 ? kStateSlotStride : 0;
  bool ok = write_pieces_at(fd, pieces.list, pieces.count, off_t(target));
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    *error = "cannot save " + path + ": " + strerror(failure) +
             "; the previous state is kept";
    return InPlace::kFailed;
  }
  *record = StoredBytes::in_file(
      path, {info.st_dev, info.st_ino, target, ends_of(pieces)}, pieces.size);
  return InPlace::kSaved;
}

}  // namespace

FileRead load_state(const std::string& path, Machine* m, StoredBytes* stored,
                    std::string* error, struct stat* status) {
  // Without waiting for a writer, should it be a FIFO, which is refused.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = path + ": " + strerror(errno);
    return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  }
  if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
    *error = path + ": not a regular file";
    close(fd);
    return FileRead::kFailed;
  }
  std::string why;
  for (int attempt = 1;; ++attempt) {
    // Each slot's head, read once: which states there are, and the head
    // of the one loaded.
    const std::string heads[2] = {
        read_at(fd, 0, kStatePageSize),
        read_at(fd, kStateSlotStride, kStatePageSize)};
    StateSlot slots[2];
    const int count =
        state_slots(heads[0], heads[1], size_t(status->st_size), slots);
    for (int i = 0; i < count; ++i) {
      const StateSlot& slot = slots[i];
      std::string slot_why, ends;
      if (load_slot(fd, slot, heads[slot.offset != 0], size_t(status->st_size),
                    m, &ends, &slot_why)) {
        StoredBytes::Place place{status->st_dev, status->st_ino, slot.offset,
                                 std::move(ends)};
        *stored = StoredBytes::in_file(path, std::move(place), slot.size);
        close(fd);
        return FileRead::kRead;
      }
      if (i == 0) why = slot_why;
    }
    struct stat now;
    if (attempt == kLoadAttempts || fstat(fd, &now) != 0 ||
        (now.st_size == status->st_size &&
         same_time(now.st_mtim, status->st_mtim)))
      break;
    *status = now;
  }
  close(fd);
  *error = path + ": " + why;
  return FileRead::kFailed;
}

bool state_unchanged(const std::string& path, const StoredBytes& stored,
                     const Machine& m) {
  const StoredBytes::Place& place = stored.place();
  StateHead head;
  if (!read_state_head(place.ends, &head)) return false;
  StatePieces pieces;
  state_pieces(m, head.sequence, &pieces, false);
  StateHead mine;
  if (!read_state_head(pieces.head, &mine) || mine.version != head.version ||
      pieces.size != head.size)
    return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_dev != place.device ||
      info.st_ino != place.inode ||
      ends_in_file(fd, place.offset, head.size) != place.ends) {
    // Another process has changed the file: the machine's own checksum
    // tells whether the run changed it (a run that did not leaves the
    // file as the other process left it).
    if (fd >= 0) close(fd);
    state_pieces(m, head.sequence, &pieces);
    return ends_of(pieces) == place.ends;
  }
  bool same = true;
  // The file's bytes before the checksum, a buffer at a time, against the
  // pieces the machine would be written from; its checksum is the one the
  // ends hold.
  char buffer[16 * 1024];
  size_t at = place.offset;
  for (size_t i = 0, done = 0; same && i + 1 < pieces.count;) {
    size_t want = 0;
    for (size_t j = i, skip = done;
         j + 1 < pieces.count && want < sizeof buffer; ++j, skip = 0)
      want += std::min(pieces.list[j].size - skip, sizeof buffer - want);
    if (read_at_into(fd, at, buffer, want) != want) {
      same = false;
      break;
    }
    for (size_t compared = 0; compared < want;) {
      const FilePiece& piece = pieces.list[i];
      size_t n = std::min(piece.size - done, want - compared);
      same = same && memcmp(static_cast<const char*>(piece.bytes) + done,
                            buffer + compared, n) == 0;
      compared += n;
      done += n;
      if (done == piece.size) {
        ++i;
        done = 0;
      }
    }
    at += want;
  }
  close(fd);
  return same;
}

bool save_state(const std::string& path, const Machine& source,
                std::optional<StoredBytes>* stored, std::string* error) {
  StatePieces pieces;
  state_pieces(source,
               *stored ? state_sequence((*stored)->place().ends) + 1 : 1,
               &pieces);
  if (*stored) {
    InPlace done = save_in_place(path, **stored, pieces, stored, error);
    if (done != InPlace::kNotTried) return done == InPlace::kSaved;
  }
  // A new file, or one that no longer holds what this run loaded: replaced
  // whole by one that holds this state alone.
  if (!replace_file(path, pieces.list, pieces.count, error)) return false;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    stored->reset();
    return true;
  }
  *stored = StoredBytes::in_file(
      path, {info.st_dev, info.st_ino, 0, ends_of(pieces)}, pieces.size);
  return true;
}
