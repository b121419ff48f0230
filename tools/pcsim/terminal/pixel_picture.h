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
// attributes list it (asked with the terminal's echo and line editing off
// for the moment the answer is awaited), else kNone.
PixelProtocol terminal_pixel_protocol(int in, int out);

// The picture `rgb` (3 bytes a pixel) of `width` × `height` pixels, drawn
// pixel for pixel in `protocol` at the cursor (padded with black rows to
// a multiple of six).
std::string pixel_picture(const std::vector<uint8_t>& rgb, int width,
                          int height, PixelProtocol protocol);

#endif  // TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_
