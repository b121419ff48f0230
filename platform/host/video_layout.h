// How each video mode lays its screen out in video memory, and pixel and
// cell access that goes straight to that memory (not through the CPU path
// and its map mask). Shared by the BIOS services, the teletype and the
// screen image of `pcsim`.
#ifndef PLATFORM_HOST_VIDEO_LAYOUT_H_
#define PLATFORM_HOST_VIDEO_LAYOUT_H_

#include <stdint.h>

#include "platform/host/machine.h"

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

// The layout of `mode`, or nullptr for a mode this machine does not have.
const VideoLayout* video_layout(uint8_t mode);

// The planes a CPU read at A000h reaches in `mode`, as a mask of the Read
// Map Select value: 3 in the planar modes, 0 (plane 0 alone) in the others.
uint8_t read_plane_mask(uint8_t mode);

// Offset of the first byte of pixel row `y` within the segment.
uint16_t layout_row_start(const VideoLayout& layout, int y);

// The largest pixel value of a graphics mode (3, 1, 15 or 255).
uint8_t layout_max_value(const VideoLayout& layout);

// Pixel value at (x, y) of a graphics mode; x, y must be on the screen.
uint8_t layout_get_pixel(const Machine& m, const VideoLayout& layout, int x,
                         int y);
// Stores a pixel value, masked to the mode's bits.
void layout_set_pixel(Machine& m, const VideoLayout& layout, int x, int y,
                      uint8_t value);

// Text modes: the memory of display page `page` (0 to 7), its cells as
// character and attribute bytes, row by row.
uint8_t* layout_text_page(Machine& m, const VideoLayout& layout, int page);
const uint8_t* layout_text_page(const Machine& m, const VideoLayout& layout,
                                int page);

#endif  // PLATFORM_HOST_VIDEO_LAYOUT_H_
