// The key inbox of a machine directory: how `pcsim type`, run while a
// program holds the machine's lock and waits for a key, hands its keys to
// that program without touching the machine itself, and how those keys
// outlive a program that is killed before it saves.
//
//   inbox     the keys handed over, kept until the program takes them: a
//             count of the keys taken (4 bytes), then the keys (two bytes
//             each), little-endian; locked (flock) for each short look. A
//             key is only ever added by one write of whole keys, the count
//             is rewritten in place, and a list whose keys are all taken
//             is emptied, so a kill at any moment leaves it whole.
//   waiting   locked by a program for as long as it waits for a key, so
//             that a program that was killed waits no more
//
// The keys handed and not yet taken are the head of the machine's BIOS
// buffer: a run that loads the machine puts them in front of the state
// file's keys (Machine::handed_keys counts them there), a save leaves them
// out of the state file, and a program counts one taken in the inbox
// before it gets it. So each key handed over is in exactly one file at any
// moment, and a program killed at any moment leaves the keys it had not
// taken to the next run. A program waits only with an empty buffer, so a
// wait can take up to 15 keys; `pcsim type` hands all of its keys or none.
#ifndef PLATFORM_HOST_RUN_KEY_INBOX_H_
#define PLATFORM_HOST_RUN_KEY_INBOX_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/machine_files.h"

// A program's side: one wait for a key of `m` (the attached machine, its
// buffer empty), kept in `files`, published for as long as the object lives.
// When the state file still holds keys that the program has taken since, the
// file is first saved with an empty buffer (and nothing else of the run), so
// that a program killed later does not leave them to the next run as well.
// Without a machine directory (or when its files cannot be opened or that
// save fails) nothing is published and nothing ever arrives.
class KeyWait {
 public:
  KeyWait(Machine* m, MachineFiles* files);
  ~KeyWait();
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  // Moves the keys handed over since the last look to the end of the
  // machine's buffer; true when there were any.
  bool take();
  // Ends the wait, taking the keys that came meanwhile first, so that none
  // is lost between the last look and the end.
  void finish();

 private:
  bool take_locked();

  Machine* machine_;
  int inbox_fd_ = -1;
  int waiting_fd_ = -1;
  size_t seen_ = 0;  // keys of the inbox already in the buffer
};

// Puts the keys of the inbox of `directory` that no program has taken in
// front of the buffer of `m`, its machine (locked, its state just loaded),
// and sets m->handed_keys. False with a one-line `error` when the inbox
// cannot be read.
bool load_handed_keys(Machine* m, const std::string& directory,
                      std::string* error);

// Counts the first of m->handed_keys taken in the inbox of `directory`:
// called before the program gets that key from the buffer.
void count_handed_key_taken(Machine* m, const std::string& directory);

// Empties the inbox of `directory` (its machine `m` locked) and sets
// m->handed_keys to 0: for a buffer that is emptied or switched off.
bool drop_handed_keys(Machine* m, const std::string& directory,
                      std::string* error);

enum class Handover {
  kDelivered,  // a program waits and now has the keys
  kNoWaiter,   // no program waits for a key in this directory, or its
               // inbox is locked for a look just now: none handed
  kFull,       // a program waits, but the keys do not fit; none handed
  kFailed,     // a program waits, but the inbox cannot be written
};

// `pcsim type`'s side: hands `keys` to the program that waits for a key in
// `directory`, all or none, never waiting for the inbox. `pending` is set to
// the keys already handed and not yet taken; `error` to one line for kFailed.
Handover hand_keys_to_waiting_program(const std::string& directory,
                                      const std::vector<uint16_t>& keys,
                                      int* pending, std::string* error);

// Whether a program waits for a key in `directory` now.
bool program_waits_for_key(const std::string& directory);

#endif  // PLATFORM_HOST_RUN_KEY_INBOX_H_
