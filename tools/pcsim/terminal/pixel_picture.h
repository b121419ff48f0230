// A screen in a terminal's own pixels: the size it fills there, and the
// picture encoded by the pixel encoder beside pcsim (pcsim-pixels).
#ifndef TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_
#define TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pcsim/terminal/terminal_query.h"

// The largest size in the proportions of `width` × `shown_height` that
// fits `room`; for sixel in whole bands of six rows, so that it needs no
// padding.
PixelSize fill_size(int width, int shown_height, PixelSize room,
                    PixelProtocol protocol);

// Where the pixel encoder is: its path when it can be started, else ""
// after a line on stderr that `command` (show, monitor) draws in half
// blocks instead.
std::string pixel_encoder(const char* command);

// The picture `rgb` (3 bytes a pixel, rows top first) of `width` ×
// `height` pixels, scaled to `shown` (scale_picture), in `protocol` at the
// cursor (a sixel picture padded with black rows to whole bands), encoded
// by `encoder`. False, with `picture` empty, when the encoder failed (its
// line on stderr).
bool pixel_picture(const std::string& encoder, const std::vector<uint8_t>& rgb,
                   int width, int height, PixelSize shown,
                   PixelProtocol protocol, std::string* picture);

#endif  // TOOLS_PCSIM_TERMINAL_PIXEL_PICTURE_H_
