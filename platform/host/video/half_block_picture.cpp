// Half-block pictures: a screen's colours averaged into character cells.
#include "platform/host/video/half_block_picture.h"

#include <algorithm>

#include "platform/host/video/picture_scaling.h"

namespace {

// Fits an RGB picture into a grid of character cells and returns it as terminal text. The picture
// is first scaled to at most one pixel a column and two a row, then read two pixel rows at a time,
// each pair giving one line. Colour escapes go out only where a colour changes along a line.
constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580

struct Colour {
  uint8_t r, g, b;
  bool operator==(const Colour& o) const {
    return r == o.r && g == o.g && b == o.b;
  }
};

void set_colour(std::string* line, int layer, Colour c) {
  *line += "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(c.r) + ";" +
           std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
}

}  // namespace

std::string half_block_picture(const std::vector<uint8_t>& rgb, int width,
                               int height, int shown_height, int rows,
                               int columns, bool newlines) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  // One factor for both directions keeps the proportions.
  double factor = std::max(
      {1.0, double(width) / columns, double(shown_height) / (2.0 * rows)});
  // For example, 320 × 200 shown 240 high in 24 rows of 80 columns: the factor is max(1, 4, 5) =
  // 5, giving 64 × 48 pixels, or 24 lines. The lower clamp keeps a very thin picture from rounding
  // to nothing.
  int out_width = std::clamp(int(width / factor + 0.5), 1, columns);
  int out_height = std::clamp(int(shown_height / factor + 0.5), 1, 2 * rows);
  std::vector<uint8_t> scaled =
      scale_picture(rgb, width, height, out_width, out_height);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &scaled[(size_t(y) * out_width + x) * 3];
    return Colour{p[0], p[1], p[2]};
  };
  std::string out;
  for (int y = 0; y < out_height; y += 2) {
    std::string line;
    if (!newlines && y > 0) line += "\x1b[E";
    // With an odd height the last line has no lower pixels, so its background stays the terminal's
    // default.
    bool lower = y + 1 < out_height;
    Colour fore = {}, back = {};
    for (int x = 0; x < out_width; ++x) {
      Colour top = pixel(x, y);
      // The first cell sends its colours even when they equal the zeroed `fore` and `back`;
      // otherwise a black start would show in the terminal's defaults.
      if (x == 0 || !(top == fore)) set_colour(&line, 38, top);
      fore = top;
      if (lower) {
        Colour bottom = pixel(x, y + 1);
        if (x == 0 || !(bottom == back)) set_colour(&line, 48, bottom);
        back = bottom;
      }
      line += kUpperHalfBlock;
    }
    line += newlines ? "\x1b[0m\n" : "\x1b[0m";
    out += line;
  }
  return out;
}
