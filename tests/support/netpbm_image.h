// Binary netpbm files (P4, P5, P6) as netpbm's tools write them, for the
// tests that compare pictures and bitmaps with netpbm's, Ghostscript's and
// poppler's: the one reader of their headers.
#ifndef TESTS_SUPPORT_NETPBM_IMAGE_H_
#define TESTS_SUPPORT_NETPBM_IMAGE_H_

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

// The header fields and the data of a binary netpbm file.
struct Netpbm {
  std::string magic;  // "P4", "P5" or "P6"
  int width = 0, height = 0, maxval = 1;
  std::string data;  // rows top to bottom, P4's padded to whole bytes
};

// False when `bytes` is no binary netpbm file or its data are cut short.
inline bool parse_netpbm(const std::string& bytes, Netpbm* image) {
  size_t at = 0;
  auto field = [&]() {
    while (at < bytes.size() && isspace(static_cast<unsigned char>(bytes[at])))
      ++at;
    size_t start = at;
    while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at])))
      ++at;
    return bytes.substr(start, at - start);
  };
  image->magic = field();
  if (image->magic != "P4" && image->magic != "P5" && image->magic != "P6")
    return false;
  image->width = atoi(field().c_str());
  image->height = atoi(field().c_str());
  image->maxval = image->magic == "P4" ? 1 : atoi(field().c_str());
  if (image->width <= 0 || image->height <= 0 || image->maxval < 1 ||
      image->maxval > 255 || at >= bytes.size())
    return false;
  size_t row = image->magic == "P4"   ? (size_t(image->width) + 7) / 8
               : image->magic == "P5" ? size_t(image->width)
                                      : size_t(image->width) * 3;
  size_t size = row * size_t(image->height);
  if (bytes.size() - at - 1 < size) return false;
  image->data = bytes.substr(at + 1, size);
  return true;
}

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // three per pixel, rows top to bottom
};

// False when `file` is no binary PPM of maxval 255 or is cut short.
inline bool parse_ppm(const std::string& file, RgbImage* image) {
  Netpbm netpbm;
  if (!parse_netpbm(file, &netpbm) || netpbm.magic != "P6" ||
      netpbm.maxval != 255)
    return false;
  image->width = netpbm.width;
  image->height = netpbm.height;
  image->bytes.assign(netpbm.data.begin(), netpbm.data.end());
  return true;
}

#endif  // TESTS_SUPPORT_NETPBM_IMAGE_H_
