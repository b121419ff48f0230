// The key inbox of a machine directory: how `pcsim type`, run while a
// program holds the machine's lock and waits for a key, hands its keys to
// that program without touching the machine itself. The program takes them
// into its own BIOS buffer, so the rule that runs never interleave holds.
//
//   inbox     key words handed over and not yet taken (two bytes each,
//             little-endian); locked (flock) for each short look at it
//   waiting   locked by a program for as long as it waits for a key, so
//             that a program that was killed waits no more
//
// A program waits only with an empty buffer, so a wait can take up to 15
// keys; `pcsim type` hands all of its keys or none.
#ifndef PLATFORM_HOST_MACHINE_KEY_INBOX_H_
#define PLATFORM_HOST_MACHINE_KEY_INBOX_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/machine/machine.h"

// A program's side: one wait for a key, published for as long as the
// object lives. Keys left in the inbox by a killed program are dropped when
// the wait begins. Without a machine directory (or when its files cannot
// be opened) nothing is published and nothing ever arrives.
class KeyWait {
 public:
  explicit KeyWait(const std::string& directory);
  ~KeyWait();
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  // Moves the keys handed over since the last look to the end of `buffer`;
  // true when there were any.
  bool take(KeyBuffer* buffer);
  // Ends the wait, taking the keys that came meanwhile first, so that none
  // is lost between the last look and the end.
  void finish(KeyBuffer* buffer);

 private:
  int inbox_fd_ = -1;
  int waiting_fd_ = -1;
};

enum class Handover {
  kDelivered,  // a program waits and now has the keys
  kNoWaiter,   // no program waits for a key in this directory
  kFull,       // a program waits, but the keys do not fit; none handed
};

// `pcsim type`'s side: hands `keys` to the program that waits for a key in
// `directory`, all or none. `pending` is set to the keys already handed and
// not yet taken.
Handover hand_keys_to_waiting_program(const std::string& directory,
                                      const std::vector<uint16_t>& keys,
                                      int* pending);

// Whether a program waits for a key in `directory` now.
bool program_waits_for_key(const std::string& directory);

#endif  // PLATFORM_HOST_MACHINE_KEY_INBOX_H_
