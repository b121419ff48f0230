// SDL keys to BIOS key words: the keys without a character by table, the
// others through the character they type.
#include "tools/monitor/key_words.h"

#include <cstring>

#include "platform/host/services/keyboard.h"

namespace {

struct KeyWord {
  SDL_Keycode key;
  uint16_t word;
};
constexpr KeyWord kKeysWithoutCharacter[] = {
    {SDLK_UP, 0x4800},     {SDLK_DOWN, 0x5000},     {SDLK_LEFT, 0x4B00},
    {SDLK_RIGHT, 0x4D00},  {SDLK_HOME, 0x4700},     {SDLK_END, 0x4F00},
    {SDLK_PAGEUP, 0x4900}, {SDLK_PAGEDOWN, 0x5100}, {SDLK_INSERT, 0x5200},
    {SDLK_DELETE, 0x5300}, {SDLK_F1, 0x3B00},       {SDLK_F2, 0x3C00},
    {SDLK_F3, 0x3D00},     {SDLK_F4, 0x3E00},       {SDLK_F5, 0x3F00},
    {SDLK_F6, 0x4000},     {SDLK_F7, 0x4100},       {SDLK_F8, 0x4200},
    {SDLK_F9, 0x4300},     {SDLK_F10, 0x4400},      {SDLK_F11, 0x8500},
    {SDLK_F12, 0x8600},
};

// The US keyboard's keys that Shift changes, and what they give with it.
constexpr char kUnshifted[] = "`1234567890-=[]\\;',./";
constexpr char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";

}  // namespace

uint16_t key_word_for_sdl_key(SDL_Keycode key, uint16_t modifiers) {
  for (const KeyWord& row : kKeysWithoutCharacter)
    if (row.key == key) return row.word;
  // SDL names a key that types a character by that character, unshifted.
  const bool shift = modifiers & KMOD_SHIFT;
  if (key >= 'a' && key <= 'z') {
    if (modifiers & KMOD_CTRL) return key_word_for_byte(uint8_t(key - 'a' + 1));
    bool capital = shift != bool(modifiers & KMOD_CAPS);
    return key_word_for_byte(uint8_t(capital ? key - 'a' + 'A' : key));
  }
  if (key > 0 && key < 0x80)
    if (const char* at = strchr(kUnshifted, int(key)))
      return key_word_for_byte(
          uint8_t(shift ? kShifted[at - kUnshifted] : key));
  switch (key) {
    case SDLK_RETURN:
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_SPACE: return key_word_for_byte(uint8_t(key));
    default: return 0;
  }
}
