// The US keyboard's rows of keys by the characters they type, and the scan
// codes of the keys without a character.
#include "platform/host/services/us_keyboard.h"

#include <initializer_list>

namespace {

// A row of keys with consecutive scan codes: what each types without and
// with Shift, and the first key's scan code.
struct KeyRow {
  const char* unshifted;
  const char* shifted;
  uint8_t first_scan_code;
};
constexpr KeyRow kKeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

// By SpecialKey.
// clang-format off
constexpr uint16_t kSpecialKeyWords[] = {
    0x4800, 0x5000, 0x4B00, 0x4D00,  // up, down, left, right
    0x4700, 0x4F00, 0x4900, 0x5100,  // home, end, page up, page down
    0x5200, 0x5300,                  // insert, delete
    0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200,
    0x4300, 0x4400, 0x8500, 0x8600,  // F1 to F12
};
// clang-format on
static_assert(sizeof kSpecialKeyWords / sizeof kSpecialKeyWords[0] ==
              int(SpecialKey::kF12) + 1);

}  // namespace

uint16_t key_word_for_byte(uint8_t byte) {
  switch (byte) {
    case 0x0D:
    case 0x0A: return kEnterKeyWord;
    case 0x1B: return kEscapeKeyWord;
    case 0x08: return 0x0E08;
    case 0x7F: return 0x0E7F;
    case 0x09: return 0x0F09;
    case 0x20: return 0x3920;
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A)  // Ctrl with a letter
    return static_cast<uint16_t>((key_word_for_byte(byte + 0x60) & 0xFF00) |
                                 byte);
  for (const KeyRow& row : kKeyRows)
    for (const char* characters : {row.unshifted, row.shifted})
      for (int i = 0; characters[i]; ++i)
        if (static_cast<uint8_t>(characters[i]) == byte)
          return static_cast<uint16_t>((row.first_scan_code + i) << 8 | byte);
  return byte;
}

char shifted_character(char unshifted) {
  for (const KeyRow& row : kKeyRows)
    for (int i = 0; row.unshifted[i]; ++i)
      if (row.unshifted[i] == unshifted) return row.shifted[i];
  return 0;
}

uint16_t special_key_word(SpecialKey key) {
  return kSpecialKeyWords[static_cast<int>(key)];
}
