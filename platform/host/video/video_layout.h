// Pixel and cell access by each mode's layout
// (platform/host/hardware/video_modes.h) that goes straight to a machine's
// video memory (not through the CPU path and its map mask). Shared by the BIOS
// services, the teletype and the screen image of `pcsim`.
#ifndef PLATFORM_HOST_VIDEO_VIDEO_LAYOUT_H_
#define PLATFORM_HOST_VIDEO_VIDEO_LAYOUT_H_

#include <stdint.h>

#include "platform/host/hardware/video_modes.h"
#include "platform/host/machine/machine.h"

// Offset of the first byte of pixel row `y` within the segment.
uint16_t layout_row_start(const VideoLayout& layout, int y);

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

#endif  // PLATFORM_HOST_VIDEO_VIDEO_LAYOUT_H_
