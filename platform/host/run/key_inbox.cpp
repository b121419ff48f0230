// The key inbox: two small files of the machine directory, each guarded by
// flock, so that a program that waits and `pcsim type` meet without either
// touching the other's state.
#include "platform/host/run/key_inbox.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/own_file.h"

namespace {

constexpr char kInboxName[] = "inbox";
constexpr char kWaitingName[] = "waiting";
constexpr size_t kCountSize = 4;  // the count of keys taken, before the keys

std::string inbox_path(const std::string& directory) {
  return directory + "/" + kInboxName;
}

bool lock(int fd, int operation) {
  while (flock(fd, operation) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The inbox as it is read: a wait empties it before it takes keys, so it
// never holds more than a buffer's worth; more is damage and counts as the
// first 15.
struct Inbox {
  uint32_t taken = 0;
  std::vector<uint16_t> keys;
  size_t untaken() const {
    return keys.size() - std::min<size_t>(taken, keys.size());
  }
};

Inbox read_inbox(int fd) {
  uint8_t bytes[kCountSize + kKeyBufferSize * 2];
  ssize_t got = pread(fd, bytes, sizeof bytes, 0);
  Inbox inbox;
  if (got < ssize_t(kCountSize)) return inbox;
  inbox.taken = uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                         uint32_t(bytes[3]) << 24);
  for (ssize_t i = kCountSize; i + 1 < got; i += 2)
    inbox.keys.push_back(uint16_t(bytes[i] | bytes[i + 1] << 8));
  return inbox;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes, off_t at) {
  return pwrite(fd, bytes.data(), bytes.size(), at) == ssize_t(bytes.size());
}

std::vector<uint8_t> count_bytes(uint32_t taken) {
  return {uint8_t(taken), uint8_t(taken >> 8), uint8_t(taken >> 16),
          uint8_t(taken >> 24)};
}

// Adds `keys` behind the inbox's keys in one write; a write that fails or
// is cut short is taken back, so the inbox stays as it was.
bool append_keys(int fd, const Inbox& inbox,
                 const std::vector<uint16_t>& keys) {
  std::vector<uint8_t> bytes;
  if (inbox.keys.empty()) bytes = count_bytes(0);
  for (uint16_t key : keys) {
    bytes.push_back(uint8_t(key));
    bytes.push_back(uint8_t(key >> 8));
  }
  off_t at = inbox.keys.empty() ? 0 : off_t(kCountSize + 2 * inbox.keys.size());
  if (write_all(fd, bytes, at)) return true;
  int saved = errno;
  if (ftruncate(fd, at) != 0) {
  }
  errno = saved ? saved : ENOSPC;
  return false;
}

// Records `taken` keys taken; once all are, the inbox is emptied instead.
void store_taken(int fd, const Inbox& inbox, uint32_t taken) {
  if (taken >= inbox.keys.size()) {
    if (ftruncate(fd, 0) != 0) {
    }
  } else {
    write_all(fd, count_bytes(taken), 0);
  }
}

std::string inbox_error(const std::string& directory, const char* doing) {
  return std::string("cannot ") + doing + " the key inbox " +
         inbox_path(directory) + ": " + strerror(errno);
}

// Opens the inbox as it is (never through a link); -1 with errno, and a
// message in `error` when given.
int open_inbox(const std::string& directory, int flags,
               std::string* error = nullptr) {
  std::string why;
  int fd = open_own_file(inbox_path(directory), flags, 0644, &why);
  if (fd < 0 && error) *error = "cannot open the key inbox " + why;
  return fd;
}

int open_waiting(const std::string& directory, int flags) {
  return open_own_file(directory + "/" + kWaitingName, flags);
}

}  // namespace

KeyWait::KeyWait(Machine* m, MachineFiles* files) : machine_(m) {
  if (files->directory.empty()) return;
  std::string error;
  if (!machine_save_keys_taken(files, &error)) return;
  inbox_fd_ = open_inbox(files->directory, O_RDWR | O_CREAT);
  waiting_fd_ = open_waiting(files->directory, O_RDWR | O_CREAT);
  bool published =
      inbox_fd_ >= 0 && waiting_fd_ >= 0 && lock(inbox_fd_, LOCK_EX);
  if (published) {
    // The buffer is empty, so every key of the inbox has been taken.
    Inbox inbox = read_inbox(inbox_fd_);
    if (!inbox.keys.empty())
      store_taken(inbox_fd_, inbox, uint32_t(inbox.keys.size()));
    seen_ = read_inbox(inbox_fd_).keys.size();
    // Waited for, not tried: a look from outside holds a shared lock for a
    // moment, and a wait that missed it would never be published.
    published = lock(waiting_fd_, LOCK_EX);
    flock(inbox_fd_, LOCK_UN);
  }
  if (published) return;
  if (inbox_fd_ >= 0) close(inbox_fd_);
  if (waiting_fd_ >= 0) close(waiting_fd_);
  inbox_fd_ = waiting_fd_ = -1;
}

KeyWait::~KeyWait() {
  if (inbox_fd_ < 0) return;
  close(waiting_fd_);
  close(inbox_fd_);
}

bool KeyWait::take_locked() {
  Inbox inbox = read_inbox(inbox_fd_);
  KeyBuffer& buffer = machine_->keyboard;
  bool taken = false;
  for (; seen_ < inbox.keys.size() && buffer.count < kKeyBufferSize; ++seen_) {
    buffer.keys[buffer.count++] = inbox.keys[seen_];
    ++machine_->handed_keys;
    taken = true;
  }
  return taken;
}

bool KeyWait::take() {
  if (inbox_fd_ < 0 || !lock(inbox_fd_, LOCK_EX)) return false;
  bool taken = take_locked();
  flock(inbox_fd_, LOCK_UN);
  return taken;
}

void KeyWait::finish() {
  if (inbox_fd_ < 0) return;
  // The wait ends while the inbox is locked: a `pcsim type` that comes
  // now finds no program waiting.
  if (lock(inbox_fd_, LOCK_EX)) take_locked();
  close(waiting_fd_);
  close(inbox_fd_);
  inbox_fd_ = waiting_fd_ = -1;
}

bool load_handed_keys(Machine* m, const std::string& directory,
                      std::string* error) {
  m->handed_keys = 0;
  if (directory.empty()) return true;
  std::string why;
  int fd = open_inbox(directory, O_RDWR, &why);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *error = why;
    return false;
  }
  if (!lock(fd, LOCK_EX)) {
    *error = inbox_error(directory, "lock");
    close(fd);
    return false;
  }
  Inbox inbox = read_inbox(fd);
  KeyBuffer own = m->keyboard;
  KeyBuffer& buffer = m->keyboard;
  buffer = KeyBuffer();
  for (size_t i = inbox.keys.size() - inbox.untaken(); i < inbox.keys.size();
       ++i) {
    buffer.keys[buffer.count++] = inbox.keys[i];
    ++m->handed_keys;
  }
  // Both together fit: keys are handed over only to a wait, which begins
  // with the state file's buffer empty.
  for (int i = 0; i < own.count && buffer.count < kKeyBufferSize; ++i)
    buffer.keys[buffer.count++] = own.keys[i];
  if (!inbox.keys.empty() && inbox.untaken() == 0)
    store_taken(fd, inbox, inbox.taken);
  close(fd);
  return true;
}

void count_handed_key_taken(Machine* m, const std::string& directory) {
  if (m->handed_keys == 0) return;
  --m->handed_keys;
  int fd = open_inbox(directory, O_RDWR);
  if (fd < 0) return;
  if (lock(fd, LOCK_EX)) {
    Inbox inbox = read_inbox(fd);
    store_taken(fd, inbox, uint32_t(inbox.keys.size() - inbox.untaken() + 1));
  }
  close(fd);
}

bool drop_handed_keys(Machine* m, const std::string& directory,
                      std::string* error) {
  m->handed_keys = 0;
  std::string why;
  int fd = open_inbox(directory, O_RDWR, &why);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *error = why;
    return false;
  }
  bool emptied = lock(fd, LOCK_EX) && ftruncate(fd, 0) == 0;
  if (!emptied) *error = inbox_error(directory, "empty");
  close(fd);
  return emptied;
}

Handover hand_keys_to_waiting_program(const std::string& directory,
                                      const std::vector<uint16_t>& keys,
                                      int* pending, std::string* error) {
  *pending = 0;
  int waiting_fd = open_waiting(directory, O_RDONLY);
  if (waiting_fd < 0) return Handover::kNoWaiter;
  Handover result = Handover::kNoWaiter;
  std::string why;
  int inbox_fd = open_inbox(directory, O_RDWR, &why);
  if (inbox_fd < 0) {
    // The inbox is not to be written: that matters only to a program that
    // waits.
    if (flock(waiting_fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      *error = why;
      result = Handover::kFailed;
    }
    close(waiting_fd);
    return result;
  }
  // Tried, not waited for: the inbox is locked only for a short look, but a
  // program stopped in one (Ctrl-Z, SIGSTOP) holds it until it goes on. A
  // busy inbox takes no keys now, as though nobody waited.
  if (flock(inbox_fd, LOCK_EX | LOCK_NB) == 0) {
    // A shared lock is refused exactly while a program waits.
    if (flock(waiting_fd, LOCK_SH | LOCK_NB) == 0) {
      flock(waiting_fd, LOCK_UN);
    } else if (errno == EWOULDBLOCK) {
      Inbox inbox = read_inbox(inbox_fd);
      *pending = int(inbox.untaken());
      if (inbox.untaken() + keys.size() > size_t(kKeyBufferSize)) {
        result = Handover::kFull;
      } else if (append_keys(inbox_fd, inbox, keys)) {
        result = Handover::kDelivered;
      } else {
        *error = inbox_error(directory, "write");
        result = Handover::kFailed;
      }
    }
  }
  close(waiting_fd);
  close(inbox_fd);
  return result;
}

bool program_waits_for_key(const std::string& directory) {
  int fd = open_waiting(directory, O_RDONLY);
  if (fd < 0) return false;
  bool waits = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return waits;
}
