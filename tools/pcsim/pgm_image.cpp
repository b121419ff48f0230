// Reading and writing binary PGM.
#include "tools/pcsim/pgm_image.h"

#include "platform/host/parse_integer.h"

namespace {

// Turns a binary greyscale PGM held in memory into a width, a height and one byte per pixel, and
// back. Parsing walks a single offset through the bytes: each header number leaves it just past
// its last character, and the pixel data starts one byte after the third. The image is filled only
// once every check has passed.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// Reads one header number, skipping white space and comments before it.
bool header_number(const std::string& bytes, size_t* at, long* value) {
  while (*at < bytes.size()) {
    if (is_space(bytes[*at])) {
      ++*at;
    } else if (bytes[*at] == '#') {
      while (*at < bytes.size() && bytes[*at] != '\n') ++*at;
    } else {
      break;
    }
  }
  size_t start = *at;
  while (*at < bytes.size() && !is_space(bytes[*at])) ++*at;
  return parse_integer(std::string_view(bytes).substr(start, *at - start), 6,
                       0L, 999999L, value);
}

}  // namespace

bool parse_pgm_image(const std::string& bytes, PgmImage* image,
                     std::string* error) {
  size_t at = 2;
  long width = 0, height = 0, maxval = 0;
  // The test of `at` comes last: a byte must be left after maxval to serve as the separator
  // skipped below.
  if (bytes.compare(0, 2, "P5") != 0 || !header_number(bytes, &at, &width) ||
      !header_number(bytes, &at, &height) ||
      !header_number(bytes, &at, &maxval) || at >= bytes.size()) {
    *error = "not a binary PGM (P5) file";
    return false;
  }
  if (maxval != 255) {
    *error = "PGM maxval is " + std::to_string(maxval) + ", not 255";
    return false;
  }
  // Skips exactly one byte, since a pixel value may itself look like white space. In "P5\n2
  // 3\n255\n" the offset goes from 10 to 11, and 6 bytes must follow.
  ++at;
  size_t size = size_t(width) * size_t(height);
  if (bytes.size() - at != size) {
    *error = "PGM data is " + std::to_string(bytes.size() - at) +
             " bytes, not " + std::to_string(width) + " x " +
             std::to_string(height);
    return false;
  }
  image->width = int(width);
  image->height = int(height);
  image->values.assign(bytes.begin() + long(at), bytes.end());
  return true;
}

std::string format_pgm_image(const PgmImage& image) {
  std::string out = "P5\n" + std::to_string(image.width) + " " +
                    std::to_string(image.height) + "\n255\n";
  out.append(image.values.begin(), image.values.end());
  return out;
}
