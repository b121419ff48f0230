// The machine's character shapes, drawn for this project: printable ASCII
// (20h to 7Eh) in an 8-pixel-wide cell of 8, 14 or 16 rows. Other codes
// show as a hollow box, except 00h and FFh, which are blank like 20h.
#ifndef PLATFORM_HOST_VIDEO_GLYPHS_H_
#define PLATFORM_HOST_VIDEO_GLYPHS_H_

#include <stdint.h>

// Row `row` (0 at the top) of `character` in a cell `height` rows high (8,
// 14 or 16; other heights are taken as 16): bit 7 is the leftmost pixel.
uint8_t glyph_row(uint8_t character, int height, int row);

#endif  // PLATFORM_HOST_VIDEO_GLYPHS_H_
