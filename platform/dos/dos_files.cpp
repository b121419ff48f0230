// DOS drives, directories and files on a real DOS, through interrupt 21h.
// Every path and buffer lies in the program's data segment, which is DS.
#include "platform/dos_files.h"

#include <stdint.h>

uint8_t dos_get_current_drive() {
  uint16_t ax = 0x1900;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return static_cast<uint8_t>(ax);
}

uint8_t dos_select_drive(uint8_t drive) {
  uint16_t ax = 0x0E00;
  asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{drive}) : "cc");
  return static_cast<uint8_t>(ax);
}

// The carry flag, read straight into `failed`, is DOS's error signal. AX is an in-out operand
// because DOS leaves an error code there, and the memory clobber makes the compiler reload
// `buffer`, which it cannot see being written.
bool dos_get_current_directory(uint8_t drive, char* buffer) {
  bool failed;
  uint16_t ax = 0x4700;
  asm volatile("int $0x21"
               : "=@ccc"(failed), "+a"(ax)
               : "d"(uint16_t{drive}), "S"(buffer)
               : "memory");
  return !failed;
}

bool dos_change_directory(const char* path) {
  bool failed;
  uint16_t ax = 0x3B00;
  asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "d"(path) : "memory");
  return !failed;
}

bool dos_open_file(const char* path, uint8_t access, uint16_t* handle) {
  bool failed;
  uint16_t ax = uint16_t(0x3D00 | access);
  asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "d"(path) : "memory");
  // On failure AX holds an error code, not a handle, so `*handle` stays untouched.
  if (failed) return false;
  *handle = ax;
  return true;
}

bool dos_read_file(uint16_t handle, void* buffer, uint16_t count,
                   uint16_t* bytes_read) {
  bool failed;
  uint16_t ax = 0x3F00;
  asm volatile("int $0x21"
               : "=@ccc"(failed), "+a"(ax)
               : "b"(handle), "c"(count), "d"(buffer)
               : "memory");
  // Carry clear does not mean that `count` bytes arrived: asking for 512 with 100 left stores 100
  // and answers true, so callers must check `*bytes_read`.
  if (failed) return false;
  *bytes_read = ax;
  return true;
}
