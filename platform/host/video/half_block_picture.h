// A picture drawn with character cells: 24-bit colour escapes and upper
// half blocks, each character two pixel rows (the upper in the foreground
// colour, the lower in the background). `pcsim show`, the terminal monitor
// and a program's screen at its key wait all draw cells this way.
#ifndef PLATFORM_HOST_VIDEO_HALF_BLOCK_PICTURE_H_
#define PLATFORM_HOST_VIDEO_HALF_BLOCK_PICTURE_H_

#include <stdint.h>

#include <string>
#include <vector>

// The picture `rgb` (3 bytes a pixel, rows top first) of `width` × `height`
// pixels shown `shown_height` pixels high (the height for square pixels,
// or more to stretch it), scaled down by averaging, keeping those
// proportions, to fit `rows` lines of `columns` characters (a picture that
// fits already is drawn pixel for pixel). Every line ends by resetting
// the colours and, unless `newlines` is false, with "\n"; without them
// each line but the first begins by moving to the next row's first column.
std::string half_block_picture(const std::vector<uint8_t>& rgb, int width,
                               int height, int shown_height, int rows,
                               int columns, bool newlines = true);

#endif  // PLATFORM_HOST_VIDEO_HALF_BLOCK_PICTURE_H_
