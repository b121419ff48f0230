// Video memory and the adapter's ports on a PC. The compiled code reaches
// its own data through DS, ES and SS, so video memory goes through FS,
// which nothing else uses.
#include "platform/video_adapter.h"

#include <stdint.h>

uint8_t video_read(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(uint32_t{offset}));
  return value;
}

void video_read_bytes(uint16_t segment, uint16_t offset, uint8_t* bytes,
                      uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    bytes[i] = video_read(segment, static_cast<uint16_t>(offset + i));
}

void video_write(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t{offset}), "q"(value)
               : "memory");
}

void video_fill(uint16_t segment, uint16_t offset, uint8_t value,
                uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    video_write(segment, static_cast<uint16_t>(offset + i), value);
}

void video_write_bytes(uint16_t segment, uint16_t offset, const uint8_t* bytes,
                       uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    video_write(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

void port_write_byte(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "d"(port));
}

void port_write_word(uint16_t port, uint16_t value) {
  asm volatile("outw %w0, %w1" : : "a"(value), "d"(port));
}

uint8_t port_read_byte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "d"(port));
  return value;
}
