// Whether the screen pixel behind a printer dot prints: the window
// position is mirrored when a flip is set, the pixel's colour number is read
// straight from video memory in the layout of the mode set up (packed, or
// four bit planes read through the graphics controller's Read Map Select),
// and the colour selection decides. Nothing is cached between calls.
#ifndef RASTERPRINT_PIXEL_SAMPLING_H_
#define RASTERPRINT_PIXEL_SAMPLING_H_

#include <stdint.h>

// The colour number of the pixel at window position (column, row), inside
// the normalised window. In planar modes leaves Read Map Select at plane 0.
uint8_t read_pixel(int16_t column, int16_t row);

// 1 when a pixel of colour `value` prints a dot under color_select.
uint8_t dot_for_pixel(uint8_t value);

#endif  // RASTERPRINT_PIXEL_SAMPLING_H_
