// The modes of this machine's display adapter: the graphics modes with the
// packing and row interleave of their video memory, and the text modes, as
// a table built at compile time. Freestanding, so that the CPU path to
// video memory (platform/host/hardware/cpu_video.h) can look a mode up inline.
#ifndef PLATFORM_HOST_HARDWARE_VIDEO_MODES_H_
#define PLATFORM_HOST_HARDWARE_VIDEO_MODES_H_

#include <stdint.h>

struct VideoLayout {
  uint8_t mode;
  bool text;              // a text mode: cells of character and attribute
  uint16_t segment;       // B000h, B800h or A000h
  uint8_t columns;        // text columns
  uint8_t rows;           // text rows
  uint8_t char_height;    // pixel rows of a character cell
  // Graphics modes only:
  uint16_t width;         // pixels
  uint16_t height;
  uint8_t pixels_per_byte;
  bool planar;            // four bit planes, plane 3 the high bit
  uint16_t row_bytes;     // distance between rows of one bank
  uint8_t banks;          // 1, 2 or 4 interleaved banks
  uint16_t bank_offset;   // distance between banks
};

inline constexpr VideoLayout kVideoLayouts[] = {
    // mode text segment cols rows cell  width height ppb planar row banks bank
    {0, true, 0xB800, 40, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {1, true, 0xB800, 40, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {2, true, 0xB800, 80, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {3, true, 0xB800, 80, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {7, true, 0xB000, 80, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {4, false, 0xB800, 40, 25, 8, 320, 200, 4, false, 80, 2, 0x2000},
    {5, false, 0xB800, 40, 25, 8, 320, 200, 4, false, 80, 2, 0x2000},
    {6, false, 0xB800, 80, 25, 8, 640, 200, 8, false, 80, 2, 0x2000},
    {9, false, 0xB800, 40, 25, 8, 320, 200, 2, false, 160, 4, 0x2000},
    {10, false, 0xB800, 80, 25, 8, 640, 200, 4, false, 160, 4, 0x2000},
    {13, false, 0xA000, 40, 25, 8, 320, 200, 8, true, 40, 1, 0},
    {14, false, 0xA000, 80, 25, 8, 640, 200, 2, false, 320, 2, 0x8000},
    {16, false, 0xA000, 80, 25, 14, 640, 350, 8, true, 80, 1, 0},
    {17, false, 0xA000, 80, 30, 16, 640, 480, 8, false, 80, 1, 0},
    {18, false, 0xA000, 80, 30, 16, 640, 480, 8, true, 80, 1, 0},
    {19, false, 0xA000, 40, 25, 8, 320, 200, 1, false, 320, 1, 0},
};

// Every video memory access asks for the mode's layout: one lookup by mode
// number, with no first-use check.
struct VideoLayoutIndex {
  const VideoLayout* by_mode[256] = {};
  uint8_t plane_mask[256] = {};
};

inline constexpr VideoLayoutIndex kVideoLayoutIndex = [] {
  VideoLayoutIndex index;
  for (const VideoLayout& layout : kVideoLayouts) {
    index.by_mode[layout.mode] = &layout;
    index.plane_mask[layout.mode] = layout.planar ? 3 : 0;
  }
  return index;
}();

// The layout of `mode`, or nullptr for a mode this machine does not have.
inline const VideoLayout* video_layout(uint8_t mode) {
  return kVideoLayoutIndex.by_mode[mode];
}

// The planes a CPU read at A000h reaches in `mode`, as a mask of the Read
// Map Select value: 3 in the planar modes, 0 (plane 0 alone) in the others.
inline uint8_t read_plane_mask(uint8_t mode) {
  return kVideoLayoutIndex.plane_mask[mode];
}

#endif  // PLATFORM_HOST_HARDWARE_VIDEO_MODES_H_
