// A picture scaled to another size, for the pictures drawn in a terminal:
// half blocks (half_block_picture.h) and a terminal's own pixels.
#ifndef PLATFORM_HOST_VIDEO_PICTURE_SCALING_H_
#define PLATFORM_HOST_VIDEO_PICTURE_SCALING_H_

#include <stdint.h>

#include <vector>

// The picture `rgb` (3 bytes a pixel, rows top first) of `width` ×
// `height` pixels scaled to `out_width` × `out_height`: each output pixel
// the mean of the pixels it covers, or the nearest one where it covers
// less than one, so that a picture scaled up by a whole number shows each
// pixel that many times.
std::vector<uint8_t> scale_picture(const std::vector<uint8_t>& rgb, int width,
                                   int height, int out_width, int out_height);

#endif  // PLATFORM_HOST_VIDEO_PICTURE_SCALING_H_
