// The BIOS keyboard service (interrupt 16h). A key word has the scan code
// in the high byte and the character in the low byte.
#ifndef PLATFORM_KEYBOARD_H_
#define PLATFORM_KEYBOARD_H_

#include <stdint.h>

// 00h: wait for a keystroke and take it out of the buffer.
uint16_t bios_wait_key();

// 01h: whether a keystroke is waiting; when one is, stores its key word and
// leaves it in the buffer.
bool bios_test_key(uint16_t* key);

#endif  // PLATFORM_KEYBOARD_H_
