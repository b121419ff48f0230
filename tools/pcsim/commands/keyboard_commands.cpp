// The keyboard commands: typing into the BIOS key buffer, or handing the
// keys to a program that waits for one, and listing the buffer.
#include "tools/pcsim/commands/keyboard_commands.h"

#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/run/key_delivery.h"
#include "platform/host/run/key_inbox.h"
#include "platform/host/services/us_keyboard.h"
#include "platform/host/storage/machine_directory.h"
#include "tools/pcsim/formats/text_escapes.h"

namespace {

std::string key_text(uint16_t key) {
  char word[8];
  snprintf(word, sizeof word, "%04X", key);
  return std::string(word) + " " + escape_byte(uint8_t(key & 0xFF));
}

}  // namespace

namespace pcsim {

// While another run holds the machine, the keys wait for one of two
// things: that run waits for a key (they are handed to it), or it ends
// (they go into the buffer here, as with the machine to itself).
int run_type(const Command& c, const Args& a) {
  if (a.size() != 1) return usage_error(c, "one text expected");
  std::string bytes, error;
  if (!decode_escapes(a[0], &bytes, &error)) return usage_error(c, error);
  std::vector<uint16_t> words;
  for (char byte : bytes) words.push_back(key_word_for_byte(uint8_t(byte)));
  Machine& m = session();
  MachineHost& host = session_host();
  if (!machine_directory_path(&host.directory, &error))
    return failure(c, error);
  if (!deliver_keys(&m, &host, words, &error, [&c]() { tell_long_wait(c); }))
    return failure(c, error);
  return kSuccess;
}

int run_keys(const Command& c, const Args& a) {
  bool clear = a.size() == 1 && a[0] == "--clear";
  if (a.size() > 1 || (a.size() == 1 && !clear))
    return usage_error(c, "only --clear is known");
  if (!open_machine(c, true)) return kFailure;
  KeyBuffer& keys = session().keyboard;
  if (clear) {
    std::string error;
    if (!drop_handed_keys(&session(), session_host().directory, &error))
      return failure(c, error);
    keys = KeyBuffer();
    return save_machine(c, true);
  }
  for (int i = 0; i < keys.count; ++i)
    printf("%s\n", key_text(keys.keys[i]).c_str());
  return kSuccess;
}

}  // namespace pcsim
