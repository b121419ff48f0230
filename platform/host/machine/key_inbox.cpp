// The key inbox: two small files of the machine directory, each guarded by
// flock, so that a program that waits and `pcsim type` meet without either
// touching the other's state.
#include "platform/host/machine/key_inbox.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char kInboxName[] = "inbox";
constexpr char kWaitingName[] = "waiting";

int open_in(const std::string& directory, const char* name) {
  return open((directory + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
              0644);
}

bool lock(int fd, int operation) {
  while (flock(fd, operation) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The key words in the inbox; more than a buffer's worth is damage and
// counts as the first 15.
std::vector<uint16_t> read_keys(int fd) {
  uint8_t bytes[kKeyBufferSize * 2];
  ssize_t got = pread(fd, bytes, sizeof bytes, 0);
  std::vector<uint16_t> keys;
  for (ssize_t i = 0; i + 1 < got; i += 2)
    keys.push_back(uint16_t(bytes[i] | bytes[i + 1] << 8));
  return keys;
}

bool write_keys(int fd, const std::vector<uint16_t>& keys) {
  std::vector<uint8_t> bytes;
  for (uint16_t key : keys) {
    bytes.push_back(uint8_t(key));
    bytes.push_back(uint8_t(key >> 8));
  }
  return ftruncate(fd, 0) == 0 &&
         pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
}

// Moves the inbox's keys into `buffer` (all of them fit: a wait begins
// with an empty buffer) and empties the inbox; the inbox must be locked.
// Keys that cannot be taken out of the inbox stay there, not twice.
bool move_keys(int inbox_fd, KeyBuffer* buffer) {
  std::vector<uint16_t> keys = read_keys(inbox_fd);
  if (keys.empty() || ftruncate(inbox_fd, 0) != 0) return false;
  for (uint16_t key : keys)
    if (buffer->count < kKeyBufferSize) buffer->keys[buffer->count++] = key;
  return true;
}

}  // namespace

KeyWait::KeyWait(const std::string& directory) {
  if (directory.empty()) return;
  inbox_fd_ = open_in(directory, kInboxName);
  waiting_fd_ = open_in(directory, kWaitingName);
  bool published = inbox_fd_ >= 0 && waiting_fd_ >= 0 &&
                   lock(inbox_fd_, LOCK_EX);
  if (published) {
    published = ftruncate(inbox_fd_, 0) == 0 &&
                lock(waiting_fd_, LOCK_EX | LOCK_NB);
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

bool KeyWait::take(KeyBuffer* buffer) {
  if (inbox_fd_ < 0 || !lock(inbox_fd_, LOCK_EX)) return false;
  bool taken = move_keys(inbox_fd_, buffer);
  flock(inbox_fd_, LOCK_UN);
  return taken;
}

void KeyWait::finish(KeyBuffer* buffer) {
  if (inbox_fd_ < 0) return;
  if (lock(inbox_fd_, LOCK_EX)) move_keys(inbox_fd_, buffer);
  // The wait ends while the inbox is still locked: a `pcsim type` that
  // comes now finds no program waiting.
  close(waiting_fd_);
  close(inbox_fd_);
  inbox_fd_ = waiting_fd_ = -1;
}

Handover hand_keys_to_waiting_program(const std::string& directory,
                                      const std::vector<uint16_t>& keys,
                                      int* pending) {
  *pending = 0;
  int inbox_fd = open((directory + "/" + kInboxName).c_str(),
                      O_RDWR | O_CLOEXEC);
  if (inbox_fd < 0) return Handover::kNoWaiter;
  Handover result = Handover::kNoWaiter;
  int waiting_fd = open((directory + "/" + kWaitingName).c_str(),
                        O_RDONLY | O_CLOEXEC);
  if (waiting_fd >= 0 && lock(inbox_fd, LOCK_EX)) {
    // A shared lock is refused exactly while a program waits.
    if (flock(waiting_fd, LOCK_SH | LOCK_NB) == 0) {
      flock(waiting_fd, LOCK_UN);
    } else if (errno == EWOULDBLOCK) {
      std::vector<uint16_t> inbox = read_keys(inbox_fd);
      *pending = int(inbox.size());
      if (inbox.size() + keys.size() > size_t(kKeyBufferSize)) {
        result = Handover::kFull;
      } else {
        inbox.insert(inbox.end(), keys.begin(), keys.end());
        if (write_keys(inbox_fd, inbox)) result = Handover::kDelivered;
      }
    }
  }
  if (waiting_fd >= 0) close(waiting_fd);
  close(inbox_fd);
  return result;
}

bool program_waits_for_key(const std::string& directory) {
  int fd = open((directory + "/" + kWaitingName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool waits = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return waits;
}
