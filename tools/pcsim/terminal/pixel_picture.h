// A picture in a terminal's own pixels, through libchafa's encoders for the
// terminal graphics protocols.
#ifndef TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_
#define TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_

#include <stdint.h>

#include <string>
#include <vector>

enum class PixelProtocol { kNone, kSixel, kKitty };

// The protocol the terminal behind `in` and `out` speaks: kitty's where
// the environment names it, else sixel when the terminal's device
// attributes list it (asked with the terminal raw; the answer is awaited
// for a moment), else kNone.
PixelProtocol terminal_pixel_protocol(int in, int out);

// The picture `rgb` (3 bytes a pixel) of `width` × `height` pixels, drawn
// pixel for pixel in `protocol` at the cursor, over `columns` × `rows`
// cells of `cell_width` × `cell_height` pixels (the picture is padded
// with black to whole cells).
std::string pixel_picture(const std::vector<uint8_t>& rgb, int width,
                          int height, PixelProtocol protocol, int cell_width,
                          int cell_height);

#endif  // TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_
