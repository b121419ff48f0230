// Video memory and the adapter's ports as the CPU reaches them on the
// virtual PC, defined inline for platform/video_adapter.h: B800h holds
// 32 KB (text and the CGA-style modes), B000h the text memory of mode 7,
// and A000h four 64-KB planes that the planar modes write through the
// sequencer's map mask and read through the graphics controller's Read Map
// Select. Every other address holds no memory.
//
// A printout reads every dot through here, four planes at a time in the
// planar modes. Inline, on the adapter at its fixed place, a caller's loop
// costs what the hardware's would: the segment, port and mode checks settle
// once per loop, each plane read uses the Read Map Select written just
// before it, and of a dot's register writes only the last stays a store.
// A picture goes in as runs and stretches of bytes, each one call that
// checks the segment and the write settings once.
#ifndef PLATFORM_HOST_HARDWARE_CPU_VIDEO_H_
#define PLATFORM_HOST_HARDWARE_CPU_VIDEO_H_

#include <stdint.h>

#include "platform/host/hardware/video_hardware.h"
#include "platform/host/hardware/video_modes.h"

namespace cpu_video {

constexpr uint8_t kNoMemory = 0xFF;

// The text memory that segment reaches in the current mode, or nullptr.
inline uint8_t* text_memory(uint16_t segment) {
  bool monochrome = monochrome_mode(video_hardware.video.mode);
  bool mapped =
      (segment == 0xB800 && !monochrome) || (segment == 0xB000 && monochrome);
  return mapped ? video_hardware.adapter.text_memory : nullptr;
}

// The text memory byte that segment:offset reaches, or nullptr.
inline uint8_t* text_byte(uint16_t segment, uint16_t offset) {
  uint8_t* text = text_memory(segment);
  if (!text || offset >= sizeof video_hardware.adapter.text_memory)
    return nullptr;
  return text + offset;
}

// Whether A000h is plane 0 alone in the current mode, as a read reaches it,
// whatever the map mask says.
inline bool linear_memory() {
  return read_plane_mask(video_hardware.video.mode) == 0;
}

// `count` bytes of `value`, or of `bytes`, from `offset` on into a memory
// of `size` bytes at the start of a 64-KB segment, the offset wrapping;
// what lands at `size` or beyond reaches no memory. Inline where all of
// them land before `size`, the picture's usual case.
void fill_clipped(uint8_t* memory, uint32_t size, uint16_t offset,
                  uint8_t value, uint16_t count);
void copy_clipped(uint8_t* memory, uint32_t size, uint16_t offset,
                  const uint8_t* bytes, uint16_t count);

inline void fill_memory(uint8_t* memory, uint32_t size, uint16_t offset,
                        uint8_t value, uint16_t count) {
  if (uint32_t{offset} + count <= size)
    __builtin_memset(memory + offset, value, count);
  else
    fill_clipped(memory, size, offset, value, count);
}

inline void copy_memory(uint8_t* memory, uint32_t size, uint16_t offset,
                        const uint8_t* bytes, uint16_t count) {
  if (uint32_t{offset} + count <= size)
    __builtin_memcpy(memory + offset, bytes, count);
  else
    copy_clipped(memory, size, offset, bytes, count);
}

// A byte output to and input from the adapter's ports (the seam's
// port_write_byte and port_read_byte).
void port_write(uint16_t port, uint8_t value);
uint8_t port_read(uint16_t port);

// A word output to a port other than the graphics controller's: its two
// byte outputs.
void port_write_pair(uint16_t port, uint16_t value);

}  // namespace cpu_video

inline uint8_t video_read(uint16_t segment, uint16_t offset) {
  const VideoHardware& hardware = video_hardware;
  if (segment == 0xA000) {
    uint8_t plane =
        hardware.adapter.read_map_select & read_plane_mask(hardware.video.mode);
    return hardware.adapter.planes[plane][offset];
  }
  const uint8_t* byte = cpu_video::text_byte(segment, offset);
  return byte ? *byte : cpu_video::kNoMemory;
}

inline void video_read_bytes(uint16_t segment, uint16_t offset, uint8_t* bytes,
                             uint16_t count) {
  if (segment != 0xA000) {
    // A block within text memory is one copy; one that runs past its end
    // reads byte by byte.
    const uint8_t* text = cpu_video::text_byte(segment, offset);
    if (text && offset + count <= sizeof video_hardware.adapter.text_memory) {
      __builtin_memcpy(bytes, text, count);
      return;
    }
    for (uint16_t i = 0; i < count; ++i)
      bytes[i] = video_read(segment, static_cast<uint16_t>(offset + i));
    return;
  }
  const VideoHardware& hardware = video_hardware;
  const uint8_t* plane =
      hardware.adapter.planes[hardware.adapter.read_map_select &
                              read_plane_mask(hardware.video.mode)];
  uint32_t before_wrap = 0x10000u - offset;
  uint16_t first =
      count < before_wrap ? count : static_cast<uint16_t>(before_wrap);
  __builtin_memcpy(bytes, plane + offset, first);
  if (first < count) __builtin_memcpy(bytes + first, plane, count - first);
}

inline void video_write(uint16_t segment, uint16_t offset, uint8_t value) {
  AdapterState& adapter = video_hardware.adapter;
  if (segment == 0xA000) {
    if (cpu_video::linear_memory()) {
      adapter.planes[0][offset] = value;
      return;
    }
    for (int plane = 0; plane < 4; ++plane)
      if (adapter.map_mask & (1 << plane))
        adapter.planes[plane][offset] = value;
    return;
  }
  if (uint8_t* byte = cpu_video::text_byte(segment, offset)) *byte = value;
}

inline void video_fill(uint16_t segment, uint16_t offset, uint8_t value,
                       uint16_t count) {
  AdapterState& adapter = video_hardware.adapter;
  if (segment == 0xA000) {
    constexpr uint32_t size = sizeof adapter.planes[0];
    if (cpu_video::linear_memory())
      return cpu_video::fill_memory(adapter.planes[0], size, offset, value,
                                    count);
    for (int plane = 0; plane < 4; ++plane)
      if (adapter.map_mask & (1 << plane))
        cpu_video::fill_memory(adapter.planes[plane], size, offset, value,
                               count);
    return;
  }
  if (uint8_t* text = cpu_video::text_memory(segment))
    cpu_video::fill_memory(text, sizeof adapter.text_memory, offset, value,
                           count);
}

inline void video_write_bytes(uint16_t segment, uint16_t offset,
                              const uint8_t* bytes, uint16_t count) {
  AdapterState& adapter = video_hardware.adapter;
  if (segment == 0xA000) {
    constexpr uint32_t size = sizeof adapter.planes[0];
    if (cpu_video::linear_memory())
      return cpu_video::copy_memory(adapter.planes[0], size, offset, bytes,
                                    count);
    for (int plane = 0; plane < 4; ++plane)
      if (adapter.map_mask & (1 << plane))
        cpu_video::copy_memory(adapter.planes[plane], size, offset, bytes,
                               count);
    return;
  }
  if (uint8_t* text = cpu_video::text_memory(segment))
    cpu_video::copy_memory(text, sizeof adapter.text_memory, offset, bytes,
                           count);
}

inline void port_write_word(uint16_t port, uint16_t value) {
  if (port != kGraphicsIndexPort)
    return cpu_video::port_write_pair(port, value);
  AdapterState& adapter = video_hardware.adapter;
  uint8_t index = static_cast<uint8_t>(value);
  adapter.graphics_index = index;
  if (index == kReadMapSelectRegister)
    adapter.read_map_select = (value >> 8) & 0x03;
}

#endif  // PLATFORM_HOST_HARDWARE_CPU_VIDEO_H_
