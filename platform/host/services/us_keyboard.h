// The PC's US keyboard as the BIOS reports its keys, the one table that
// the keyboard service, pcsim type and both monitors ask: the key word
// (scan code high, character low) of each character, the character Shift
// makes of a key, and the words of the keys that type no character.
#ifndef PLATFORM_HOST_SERVICES_US_KEYBOARD_H_
#define PLATFORM_HOST_SERVICES_US_KEYBOARD_H_

#include <stdint.h>

constexpr uint16_t kEnterKeyWord = 0x1C0D;
constexpr uint16_t kEscapeKeyWord = 0x011B;

// The BIOS key word for one byte of key input: Enter (CR, and LF as a
// terminal's Enter gives) is 1C0Dh, Esc 011Bh, letters, digits and
// punctuation carry the scan code of their key on a US keyboard; bytes
// with no key of their own get scan code 0.
uint16_t key_word_for_byte(uint8_t byte);

// The character that Shift makes of the key that types `unshifted`
// ('a' gives 'A', '1' gives '!'); 0 when no key types `unshifted`
// without Shift.
char shifted_character(char unshifted);

// The keys that type no character.
enum class SpecialKey : uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

// The key word of such a key: its scan code, and character 0.
uint16_t special_key_word(SpecialKey key);

#endif  // PLATFORM_HOST_SERVICES_US_KEYBOARD_H_
