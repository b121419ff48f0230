// DOS console output on a real DOS, through interrupt 21h.
#include "platform/dos_console.h"

#include <stdint.h>

void dos_display_string(const char* text) {
  asm volatile("int $0x21"
               :
               : "a"(uint16_t{0x0900}), "d"(text)
               : "memory", "cc");
}

void dos_direct_console_output(uint8_t character) {
  asm volatile("int $0x21"
               :
               : "a"(uint16_t{0x0600}), "d"(uint16_t{character})
               : "cc");
}
