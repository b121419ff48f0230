// Which screen pixels behind a printer row print: the window row is
// mirrored when a flip is set, its pixels are read straight from video
// memory in the layout of the mode set up (packed, or four bit planes read
// through the graphics controller's Read Map Select), and the colour
// selection decides, giving one dot bit per window column.
//
// The screen does not change while the program prints, so a screen row is
// read once for all the printer rows it makes, and a whole video byte at a
// time: in a planar mode one byte of each plane gives the dots of 8 columns
// by whole-byte operations; in a packed mode one lookup in pixel_dots gives
// the dots of the byte's 1 to 8 pixels.
#ifndef PROGRAMS_RASTERPRINT_PIXEL_SAMPLING_H_
#define PROGRAMS_RASTERPRINT_PIXEL_SAMPLING_H_

#include <stdint.h>

#include "programs/rasterprint/dump_data.h"

namespace grafdump {

constexpr uint8_t kReadMapSelect = 4;  // graphics controller register

// 1 when a pixel of colour `value` prints a dot under color_select
// `select`: c > 0 prints colour c alone, 0 every colour but 0, and -c every
// colour but c (colour 0 included).
inline uint8_t dot_for_pixel(uint8_t value, int8_t select) {
  uint8_t match = select < 0 ? static_cast<uint8_t>(0 - select)
                             : static_cast<uint8_t>(select);
  uint8_t matched = value == match;
  return select > 0 ? matched : static_cast<uint8_t>(matched ^ 1);
}

// Fills pixel_dots for the mode set up, color_select and flip_horizontal:
// in a packed mode the dots of every video byte's pixels, in a planar mode
// the order of a byte's 8 dots (reversed when mirrored). Once a print,
// after normalise_window.
void prepare_pixel_dots();

// Fills `dots` (window_dots, or row_buffer where the window's dots are the
// row's) with the dots of window row `row`, mirrored when flip_vertical is
// set: one bit per window column from x_low to x_high, the first in bit 7
// of byte 0, mirrored when flip_horizontal is set, and zero bits after the
// last column up to and including the byte after it. In a planar mode
// Read Map Select is left selecting plane 0.
void read_pixel_row(int16_t row, uint8_t* dots);

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_PIXEL_SAMPLING_H_
