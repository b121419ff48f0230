// SDL keys to BIOS key words: the keys without a character by their names,
// the others through the character they type, both from the US keyboard's
// table (platform/host/services/us_keyboard.h).
#include "tools/monitor/key_words.h"

#include "platform/host/services/us_keyboard.h"

namespace {

struct KeyName {
  SDL_Keycode key;
  SpecialKey special;
};
constexpr KeyName kKeysWithoutCharacter[] = {
    {SDLK_UP, SpecialKey::kUp},         {SDLK_DOWN, SpecialKey::kDown},
    {SDLK_LEFT, SpecialKey::kLeft},     {SDLK_RIGHT, SpecialKey::kRight},
    {SDLK_HOME, SpecialKey::kHome},     {SDLK_END, SpecialKey::kEnd},
    {SDLK_PAGEUP, SpecialKey::kPageUp}, {SDLK_PAGEDOWN, SpecialKey::kPageDown},
    {SDLK_INSERT, SpecialKey::kInsert}, {SDLK_DELETE, SpecialKey::kDelete},
    {SDLK_F1, SpecialKey::kF1},         {SDLK_F2, SpecialKey::kF2},
    {SDLK_F3, SpecialKey::kF3},         {SDLK_F4, SpecialKey::kF4},
    {SDLK_F5, SpecialKey::kF5},         {SDLK_F6, SpecialKey::kF6},
    {SDLK_F7, SpecialKey::kF7},         {SDLK_F8, SpecialKey::kF8},
    {SDLK_F9, SpecialKey::kF9},         {SDLK_F10, SpecialKey::kF10},
    {SDLK_F11, SpecialKey::kF11},       {SDLK_F12, SpecialKey::kF12},
};

}  // namespace

uint16_t key_word_for_sdl_key(SDL_Keycode key, uint16_t modifiers) {
  for (const KeyName& row : kKeysWithoutCharacter)
    if (row.key == key) return special_key_word(row.special);
  // SDL names a key that types a character by that character, unshifted.
  const bool shift = modifiers & KMOD_SHIFT;
  if (key >= 'a' && key <= 'z') {
    if (modifiers & KMOD_CTRL) return key_word_for_byte(uint8_t(key - 'a' + 1));
    bool capital = shift != bool(modifiers & KMOD_CAPS);
    return key_word_for_byte(
        uint8_t(capital ? shifted_character(char(key)) : key));
  }
  if (key > 0 && key < 0x80)
    if (char shifted = shifted_character(char(key)))
      return key_word_for_byte(uint8_t(shift ? shifted : key));
  switch (key) {
    case SDLK_RETURN:
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_SPACE: return key_word_for_byte(uint8_t(key));
    default: return 0;
  }
}
