// Reading the state file's newest whole state by copy, and saving into
// its older slot in place: no rename over the file, whose blocks ext4
// would then write out at once, and no mapping, which a file cut short
// under it would turn into SIGBUS.
#include "platform/host/storage/state_store.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/storage/state_file.h"

namespace {

// Up to `size` bytes at `offset` of `fd`, fewer at the file's end.
std::string read_at(int fd, size_t offset, size_t size) {
  std::string bytes(size, '\0');
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, bytes.data() + got, size - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

// What tells a state in a file from another without reading it all: its
// head (which holds its sequence number and size) and its checksum.
std::string ends_of(std::string_view head, std::string_view checksum) {
  return std::string(head.substr(0, kStateHeadSize)).append(checksum);
}

std::string ends_of(std::string_view state) {
  return ends_of(state, state.substr(state.size() < 4 ? 0 : state.size() - 4));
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
  *record = StoredBytes::written(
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
    StateSlot slots[2];
    const int count = state_slots(read_at(fd, 0, kStateHeadSize),
                                  read_at(fd, kStateSlotStride, kStateHeadSize),
                                  size_t(status->st_size), slots);
    for (int i = 0; i < count; ++i) {
      std::string bytes = read_at(fd, slots[i].offset, slots[i].size);
      std::string slot_why;
      if (parse_state(bytes, m, &slot_why)) {
        StoredBytes::Place place{status->st_dev, status->st_ino,
                                 slots[i].offset, ends_of(bytes)};
        *stored = StoredBytes(std::move(bytes), std::move(place));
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
  *stored = StoredBytes::written(
      path, {info.st_dev, info.st_ino, 0, ends_of(pieces)}, pieces.size);
  return true;
}
