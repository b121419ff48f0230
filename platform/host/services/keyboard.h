// The host side of the keyboard service: the key word of a byte of key
// input, which `pcsim type` shares with the keyboard.
#ifndef PLATFORM_HOST_SERVICES_KEYBOARD_H_
#define PLATFORM_HOST_SERVICES_KEYBOARD_H_

#include <stdint.h>

// The BIOS key word (scan code high, character low) for one byte of key
// input: Enter (CR, and LF as a terminal's Enter gives) is 1C0Dh, Esc 011Bh,
// letters, digits and punctuation carry the scan code of their key on a US
// keyboard; bytes with no key of their own get scan code 0.
uint16_t key_word_for_byte(uint8_t byte);

#endif  // PLATFORM_HOST_SERVICES_KEYBOARD_H_
