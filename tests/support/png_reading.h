// PNG files read back for the tests' checks: the header as the file gives
// it, and every sample widened to 8 bits.
#ifndef TESTS_SUPPORT_PNG_READING_H_
#define TESTS_SUPPORT_PNG_READING_H_

#include <stdint.h>

#include <string>
#include <vector>

struct PngPicture {
  int width = 0;
  int height = 0;
  int bit_depth = 0;    // as the file holds it
  int colour_type = 0;  // PNG_COLOR_TYPE_..., as the file holds it
  int channels = 0;     // samples a pixel: 1 grey, 3 RGB (a palette too), ...
  std::vector<uint8_t> samples;  // rows top to bottom, 8 bits each

  uint8_t at(int x, int y, int channel = 0) const {
    return samples[(size_t(y) * width + x) * channels + channel];
  }
};

// False when `path` cannot be read or is no PNG.
bool read_png(const std::string& path, PngPicture* picture);

#endif  // TESTS_SUPPORT_PNG_READING_H_
