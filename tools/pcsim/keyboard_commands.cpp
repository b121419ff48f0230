// The keyboard commands: typing into the BIOS key buffer and listing it.
#include "tools/pcsim/command.h"

#include <stdint.h>

#include <cstdio>
#include <string>

#include "tools/pcsim/text_escapes.h"
#include "platform/host/host_services.h"
#include "platform/host/machine.h"

namespace {

// Adds typed text to the session's key buffer, and lists or empties that buffer. Both commands
// check their arguments before open_machine, and use the session only once that has succeeded.
// Changes are made in the session's own buffer and then handed to save_machine, whose result is
// the command's. In a listing, a key word of 1C0D shows as "1C0D \r": the whole word, then its low
// byte as an escape.
std::string key_text(uint16_t key) {
  char word[8];
  snprintf(word, sizeof word, "%04X", key);
  return std::string(word) + " " + escape_byte(uint8_t(key & 0xFF));
}

}  // namespace

namespace pcsim {

int run_type(const Command& c, const Args& a) {
  if (a.size() != 1) return usage_error(c, "one text expected");
  std::string bytes, error;
  if (!decode_escapes(a[0], &bytes, &error)) return usage_error(c, error);
  if (!open_machine(c, true)) return kFailure;
  KeyBuffer& keys = session().keyboard;
  // Tested for the whole text before the first key goes in, so a text that does not fit leaves the
  // buffer unchanged.
  if (keys.count + bytes.size() > size_t(kKeyBufferSize))
    return failure(c, "the keyboard buffer holds " +
                          std::to_string(kKeyBufferSize) + " keys and " +
                          std::to_string(keys.count) + " are waiting; " +
                          std::to_string(bytes.size()) +
                          " more do not fit, none typed");
  // The cast keeps bytes above 7Fh from becoming negative where char is signed.
  for (char byte : bytes)
    keys.keys[keys.count++] = key_word_for_byte(uint8_t(byte));
  return save_machine(c, true);
}

int run_keys(const Command& c, const Args& a) {
  bool clear = a.size() == 1 && a[0] == "--clear";
  if (a.size() > 1 || (a.size() == 1 && !clear))
    return usage_error(c, "only --clear is known");
  if (!open_machine(c, true)) return kFailure;
  KeyBuffer& keys = session().keyboard;
  if (clear) {
    // A fresh KeyBuffer replaces the waiting keys, and the return skips the listing.
    keys = KeyBuffer();
    return save_machine(c, true);
  }
  // Listing takes no key out and saves nothing.
  for (int i = 0; i < keys.count; ++i) printf("%s\n", key_text(keys.keys[i]).c_str());
  return kSuccess;
}

}  // namespace pcsim
