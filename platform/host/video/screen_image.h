// The screen of a machine as pictures, for `pcsim`: the pixel values of the
// current graphics mode, read and written through the same memory layout
// the adapter displays, and the screen as a person would see it, in RGB.
#ifndef PLATFORM_HOST_VIDEO_SCREEN_IMAGE_H_
#define PLATFORM_HOST_VIDEO_SCREEN_IMAGE_H_

#include <stdint.h>

#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/video/palette.h"

// The pixel size of the current mode's screen. False in a text mode (or a
// mode the machine does not have).
bool screen_pixel_size(const Machine& m, int* width, int* height);

// The pixel values of the screen, width × height bytes, rows top first;
// planar modes assemble the four planes, plane 3 giving the high bit.
// False in a text mode.
bool read_screen_pixels(const Machine& m, std::vector<uint8_t>* values,
                        int* width, int* height);

// Puts pixel values on the screen. Each value is masked to the mode's
// pixel bits (0 to 1, 3, 15 or 255). False, changing nothing, in a text
// mode or when `values` is not width × height bytes of the mode's screen.
bool write_screen_pixels(Machine& m, const std::vector<uint8_t>& values,
                         int width, int height);

// The screen as it looks, 3 bytes per pixel, rows top first: every pixel
// value (every text cell's colour) through the machine's palettes
// (platform/host/video/palette.h), which give each mode's standard colours
// until something sets them. Text modes show the active page's cells in 8 × 16
// glyphs. False for a mode the machine does not have.
bool render_screen_rgb(const Machine& m, std::vector<uint8_t>* rgb, int* width,
                       int* height);

// The colour of each pixel value of the current graphics mode (values past
// the mode's highest repeat its masked ones), as render_screen_rgb shows
// them. False in a text mode.
bool screen_value_colours(const Machine& m, RgbColour colours[256]);

// The colours of a text cell with `attribute` in the current mode, through
// the palette: the low nibble on the high three bits (the high bit blinks).
// Mode 7's monochrome palette registers make its normal, bright and hidden
// cells.
void text_cell_colours(const Machine& m, uint8_t attribute, RgbColour* fore,
                       RgbColour* back);

#endif  // PLATFORM_HOST_VIDEO_SCREEN_IMAGE_H_
