// The cross-check tools' DOS and BIOS services, through interrupts 21h and
// 16h.
#include "entries/dos/tools/tool_services.h"

#include <stdint.h>

#include "platform/dos_process.h"

// Each service loads the registers, raises the interrupt and, where there is an answer, reduces it
// to a bool: from the carry flag for creating and writing, from AL for storing a key. A handle
// from tool_create_file goes to tool_write_file and at the end to tool_close_file.
bool tool_create_file(const char* path, uint16_t* handle) {
  bool failed;
  uint16_t ax = 0x3C00;
  asm volatile("int $0x21"
               : "=@ccc"(failed), "+a"(ax)
               : "c"(uint16_t{0}), "d"(path)
               : "memory");
  if (failed) return false;
  *handle = ax;
  return true;
}

bool tool_write_file(uint16_t handle, uint16_t segment, uint16_t offset,
                     uint16_t count) {
  bool failed;
  uint16_t ax = 0x4000;
  // DOS takes the buffer at DS:DX, so DS is switched for the call alone and restored before
  // compiled code uses its own data again.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "=@ccc"(failed), "+a"(ax)
      : "b"(handle), "c"(count), "d"(offset), [segment] "r"(segment)
      : "memory");
  // On a full disk DOS can write fewer bytes without setting carry, so the count is compared too.
  return !failed && ax == count;
}

void tool_close_file(uint16_t handle) {
  asm volatile("int $0x21" : : "a"(uint16_t{0x3E00}), "b"(handle) : "cc");
}

bool tool_store_key(uint16_t key) {
  uint16_t ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "cc");
  return static_cast<uint8_t>(ax) == 0;
}

uint16_t tool_data_segment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

void tool_command_tail(char* buffer) {
  const uint8_t* prefix = dos_program_prefix();
  uint8_t length = prefix[0x80];
  // 126 characters and the closing zero fit the caller's 128 bytes.
  if (length > 126) length = 126;
  uint16_t from = 0;
  while (from < length &&
         (prefix[0x81 + from] == ' ' || prefix[0x81 + from] == '\t')) {
    ++from;
  }
  uint16_t to = 0;
  while (from < length) buffer[to++] = static_cast<char>(prefix[0x81 + from++]);
  buffer[to] = 0;
}
