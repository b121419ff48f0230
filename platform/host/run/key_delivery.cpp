// Key delivery: a hand-over to a waiting program, or the buffer of a
// machine that is free, whichever comes first.
#include "platform/host/run/key_delivery.h"

#include <unistd.h>

#include <chrono>

#include "platform/host/run/key_inbox.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"

namespace {

constexpr useconds_t kRetryMicroseconds = 10000;

std::string too_many(int waiting, size_t more) {
  return "the keyboard buffer holds " + std::to_string(kKeyBufferSize) +
         " keys and " + std::to_string(waiting) + " are waiting; " +
         std::to_string(more) + " more do not fit, none typed";
}

}  // namespace

bool deliver_keys(Machine* m, MachineHost* host,
                  const std::vector<uint16_t>& keys, std::string* error,
                  const std::function<void()>& on_long_wait) {
  // Deadline for the one call of on_long_wait, on the steady clock so that a change of the system
  // time cannot move it.
  auto told = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (bool locked = false; !locked;) {
    int pending = 0;
    switch (
        hand_keys_to_waiting_program(host->directory, keys, &pending, error)) {
      case Handover::kDelivered: return true;
      case Handover::kFull:
        *error = too_many(pending, keys.size());
        return false;
      case Handover::kFailed: return false;
      // Leaves only the switch: nobody took the keys, so the machine's lock is tried next.
      case Handover::kNoWaiter: break;
    }
    // Tried, not waited for: blocking here would miss a holder that begins to wait for a key.
    if (!machine_try_lock(host->directory, &locked, error)) return false;
    if (locked) break;
    if (on_long_wait && std::chrono::steady_clock::now() >= told) {
      on_long_wait();
      // A deadline that never comes keeps the callback from running again.
      told = std::chrono::steady_clock::time_point::max();
    }
    usleep(kRetryMicroseconds);
  }
  bool delivered = false;
  if (machine_attach_locked(m, host, true, error)) {
    KeyBuffer& buffer = m->keyboard;
    // Checked before any key is added, so it is all or none. The count includes untaken inbox
    // keys, loaded by the attach: with room for 15, 12 held and 4 new are refused.
    if (buffer.count + keys.size() > size_t(kKeyBufferSize)) {
      *error = too_many(buffer.count, keys.size());
    } else {
      for (uint16_t word : keys) buffer.keys[buffer.count++] = word;
      // Keys count as delivered only once saved.
      delivered = machine_save(*m, host, true, error);
    }
  }
  // Reached with the lock held, also after a failed attach or save.
  machine_unlock();
  return delivered;
}
