// VIDSAVE FILE: writes the adapter's video memory to FILE, for comparison
// with the virtual PC: the current BIOS video mode (one byte), the 32 KB at
// B800h, then the 64 KB at A000h as read with each of the four bit planes
// selected for reading (graphics controller register 4). Read Map Select
// is left at plane 0. Return code 1 when the file cannot be written.
#include <stdint.h>

#include "entries/dos/tools/tool_services.h"
#include "platform/bios_video.h"
#include "platform/dos_process.h"
#include "platform/video_adapter.h"

namespace {

constexpr uint16_t kHalfSegment = 0x8000;

bool write_half(uint16_t handle, uint16_t segment, uint16_t offset) {
  return tool_write_file(handle, segment, offset, kHalfSegment);
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
  char path[128];
  tool_command_tail(path);
  uint16_t handle;
  if (path[0] == 0 || !tool_create_file(path, &handle)) dos_terminate(1);

  uint8_t mode, columns, page;
  bios_get_video_mode(&mode, &columns, &page);
  bool written =
      tool_write_file(handle, tool_data_segment(),
                      static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&mode)),
                      1) &&
      write_half(handle, 0xB800, 0);
  for (uint8_t plane = 0; plane < 4 && written; ++plane) {
    port_write_word(0x3CE, static_cast<uint16_t>(plane << 8 | 4));
    written = write_half(handle, 0xA000, 0) &&
              write_half(handle, 0xA000, kHalfSegment);
  }
  port_write_word(0x3CE, 0x0004);
  tool_close_file(handle);
  dos_terminate(written ? 0 : 1);
}
