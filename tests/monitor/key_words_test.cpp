// The window's keys as a PC keyboard's key words: letters with Shift, Caps
// Lock and Ctrl, digits and punctuation with Shift, the keys that type a
// control character, those without a character, and keys with no word.
#include <gtest/gtest.h>

#include "tools/monitor/key_words.h"

namespace {

struct Case {
  SDL_Keycode key;
  uint16_t modifiers;
  uint16_t word;
};

TEST(KeyWords, GiveTheScanCodesOfAPcKeyboard) {
  const Case cases[] = {
      {SDLK_q, KMOD_NONE, 0x1071},
      {SDLK_a, KMOD_LSHIFT, 0x1E41},
      {SDLK_z, KMOD_CAPS, 0x2C5A},
      {SDLK_z, KMOD_CAPS | KMOD_RSHIFT, 0x2C7A},
      {SDLK_c, KMOD_LCTRL, 0x2E03},
      {SDLK_m, KMOD_NONE, 0x326D},
      {SDLK_1, KMOD_NONE, 0x0231},
      {SDLK_0, KMOD_NONE, 0x0B30},
      {SDLK_1, KMOD_LSHIFT, 0x0221},
      {SDLK_2, KMOD_CAPS, 0x0332},
      {SDLK_MINUS, KMOD_NONE, 0x0C2D},
      {SDLK_SLASH, KMOD_SHIFT, 0x353F},
      {SDLK_BACKQUOTE, KMOD_SHIFT, 0x297E},
      {SDLK_BACKSLASH, KMOD_NONE, 0x2B5C},
      {SDLK_RETURN, KMOD_NONE, 0x1C0D},
      {SDLK_ESCAPE, KMOD_NONE, 0x011B},
      {SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
      {SDLK_TAB, KMOD_NONE, 0x0F09},
      {SDLK_SPACE, KMOD_NONE, 0x3920},
      {SDLK_UP, KMOD_NONE, 0x4800},
      {SDLK_DOWN, KMOD_NONE, 0x5000},
      {SDLK_LEFT, KMOD_NONE, 0x4B00},
      {SDLK_RIGHT, KMOD_SHIFT, 0x4D00},
      {SDLK_HOME, KMOD_NONE, 0x4700},
      {SDLK_END, KMOD_NONE, 0x4F00},
      {SDLK_PAGEUP, KMOD_NONE, 0x4900},
      {SDLK_PAGEDOWN, KMOD_NONE, 0x5100},
      {SDLK_INSERT, KMOD_NONE, 0x5200},
      {SDLK_DELETE, KMOD_NONE, 0x5300},
      {SDLK_F1, KMOD_NONE, 0x3B00},
      {SDLK_F5, KMOD_NONE, 0x3F00},
      {SDLK_F10, KMOD_NONE, 0x4400},
      {SDLK_F11, KMOD_NONE, 0x8500},
      {SDLK_F12, KMOD_NONE, 0x8600},
      {SDLK_LSHIFT, KMOD_LSHIFT, 0},
      {SDLK_CAPSLOCK, KMOD_NONE, 0},
      {SDLK_F13, KMOD_NONE, 0},
      {SDLK_KP_5, KMOD_NONE, 0},
      {SDLK_UNKNOWN, KMOD_NONE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(key_word_for_sdl_key(c.key, c.modifiers), c.word)
        << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
}

}  // namespace
