// The DOS process services on a real DOS, through interrupt 21h. The
// start-up code keeps the program prefix's segment and a copy of the
// prefix in the program's data, since the program addresses only its own
// data segment.
#include "platform/dos_process.h"

#include <stdint.h>

extern "C" {
// Set by the start-up code.
uint16_t dos_prefix_segment;
uint8_t dos_prefix_copy[256];
// From the linker script: the paragraphs the program occupies from the
// prefix to the top of its stack.
extern char __image_paragraphs[];
}

uint16_t dos_get_version() {
  uint16_t version;
  asm volatile("int $0x21"
               : "=a"(version)
               : "a"(uint16_t{0x3000})
               : "bx", "cx", "cc");
  return version;
}

// The program's memory block is never made smaller than the program
// itself: DOS would put the header of the freed rest inside the program's
// data or stack.
bool dos_resize_memory_block(uint16_t paragraphs) {
  const uint16_t image =
      static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__image_paragraphs));
  if (paragraphs < image) paragraphs = image;
  bool failed;
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "=@ccc"(failed), "+b"(paragraphs)
      : "a"(uint16_t{0x4A00}), [segment] "r"(dos_prefix_segment)
      : "memory");
  return !failed;
}

const uint8_t* dos_program_prefix() { return dos_prefix_copy; }

void dos_terminate(uint8_t return_code) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | return_code)));
  __builtin_unreachable();
}
