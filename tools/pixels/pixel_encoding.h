// A picture in a terminal's graphics protocol, encoded by libchafa pixel
// for pixel.
#ifndef TOOLS_PIXELS_PIXEL_ENCODING_H_
#define TOOLS_PIXELS_PIXEL_ENCODING_H_

#include <stdint.h>

#include <string>

enum class PixelEncoding { kSixel, kKitty };

// The picture `rgb` (3 bytes a pixel, rows top first) of `width` ×
// `height` pixels in `encoding`, drawn at the cursor, every pixel as it
// is. A sixel picture is drawn in whole bands of six rows, so its
// `height` is a multiple of 6 (chafa would scale any other height).
std::string encode_pixels(const uint8_t* rgb, int width, int height,
                          PixelEncoding encoding);

#endif  // TOOLS_PIXELS_PIXEL_ENCODING_H_
