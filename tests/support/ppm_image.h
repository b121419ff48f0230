// Binary PPM (maxval 255, as netpbm's tools write it) for the tests that
// compare pictures with netpbm's.
#ifndef TESTS_SUPPORT_PPM_IMAGE_H_
#define TESTS_SUPPORT_PPM_IMAGE_H_

#include <stdint.h>

#include <sstream>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // three per pixel, rows top to bottom
};

// False when `file` is no binary PPM of maxval 255 or is cut short.
inline bool parse_ppm(const std::string& file, RgbImage* image) {
  std::istringstream in(file);
  std::string magic;
  int maxval = 0;
  in >> magic >> image->width >> image->height >> maxval;
  if (magic != "P6" || maxval != 255 || !in) return false;
  in.get();
  image->bytes.resize(size_t(image->width) * image->height * 3);
  in.read(reinterpret_cast<char*>(image->bytes.data()), image->bytes.size());
  return bool(in);
}

#endif  // TESTS_SUPPORT_PPM_IMAGE_H_
