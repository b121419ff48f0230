// The keys of the monitor's window as the PC's keyboard gives them: the
// BIOS key word (scan code high, character low) of an SDL key.
#ifndef TOOLS_MONITOR_KEY_WORDS_H_
#define TOOLS_MONITOR_KEY_WORDS_H_

#include <stdint.h>

#include <SDL.h>

// The key word of `key` pressed with `modifiers` (SDL_Keymod bits) held,
// on a US keyboard: a key that types a character gives that character's
// word (platform/host/services/us_keyboard.h), Shift and Caps Lock making the
// shifted character, Ctrl with a letter the control character; the
// arrows, Home, End, Page Up and Down, Insert, Delete and F1 to F12 give
// their scan code with character 0. 0 for a key the PC keyboard has no
// word for (a modifier alone, say).
uint16_t key_word_for_sdl_key(SDL_Keycode key, uint16_t modifiers);

#endif  // TOOLS_MONITOR_KEY_WORDS_H_
