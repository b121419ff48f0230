// The BIOS keyboard service on a PC, through interrupt 16h.
#include "platform/keyboard.h"

#include <stdint.h>

uint16_t bios_wait_key() {
  uint16_t key = 0x0000;
  asm volatile("int $0x16" : "+a"(key) : : "cc");
  return key;
}

bool bios_test_key(uint16_t* key) {
  bool none;
  uint16_t ax = 0x0100;
  asm volatile("int $0x16" : "=@ccz"(none), "+a"(ax));
  if (none) return false;
  *key = ax;
  return true;
}
