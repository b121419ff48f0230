// Half-block pictures: a screen's colours averaged into character cells.
#include "platform/host/video/half_block_picture.h"

#include <algorithm>

namespace {

// Turns an RGB picture into terminal text in which one character shows two pixels, one above the
// other. half_block_picture() picks a single scale factor, scale_down() averages the source into a
// grid of at most `columns` by 2 × `rows` pixels, and the grid is then walked two rows at a time.
// Colour escapes are written only where a colour differs from the cell to the left, which keeps
// the text short.
constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580

struct Colour {
  uint8_t r, g, b;
  bool operator==(const Colour& o) const {
    return r == o.r && g == o.g && b == o.b;
  }
};

// The picture `rgb` of `width` × `height`, scaled to `out_width` ×
// `out_height`: each output pixel the mean of the pixels it covers (the
// nearest one where it covers less than one).
std::vector<Colour> scale_down(const std::vector<uint8_t>& rgb, int width,
                               int height, int out_width, int out_height) {
  std::vector<Colour> out;
  out.reserve(size_t(out_width) * out_height);
  for (int oy = 0; oy < out_height; ++oy) {
    // Each span ends where the next begins, so no source row is skipped or counted twice: 5 rows
    // scaled to 2 give rows 0 to 1 and 2 to 4.
    int y0 = oy * height / out_height, y1 = (oy + 1) * height / out_height;
    // An empty span, as when 2 rows become 4, is widened to one row; otherwise `count` below could
    // be 0 and divide by zero.
    if (y1 == y0) y1 = y0 + 1;
    for (int ox = 0; ox < out_width; ++ox) {
      int x0 = ox * width / out_width, x1 = (ox + 1) * width / out_width;
      if (x1 == x0) x1 = x0 + 1;
      unsigned sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c)
            sum[c] += rgb[(size_t(y) * width + x) * 3 + c];
      unsigned count = unsigned((y1 - y0) * (x1 - x0));
      // Adding half the count rounds to the nearest: a sum of 5 over 2 pixels gives 3, not 2.
      out.push_back({uint8_t((sum[0] + count / 2) / count),
                     uint8_t((sum[1] + count / 2) / count),
                     uint8_t((sum[2] + count / 2) / count)});
    }
  }
  return out;
}

// `layer` is 38 for the foreground or 48 for the background.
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
  // For example, 320 × 200 shown 240 high in 24 rows of 80 columns: the factor is the largest of
  // 1, 4 and 5, giving 64 × 48 pixels on 24 lines. The lower clamp keeps a very flat or narrow
  // picture at least one pixel each way.
  int out_width = std::clamp(int(width / factor + 0.5), 1, columns);
  int out_height = std::clamp(int(shown_height / factor + 0.5), 1, 2 * rows);
  std::vector<Colour> pixels =
      scale_down(rgb, width, height, out_width, out_height);
  std::string out;
  for (int y = 0; y < out_height; y += 2) {
    std::string line;
    if (!newlines && y > 0) line += "\x1b[E";
    // With an odd height the last line has no lower pixels; its background stays the terminal's
    // default.
    bool lower = y + 1 < out_height;
    Colour fore = {}, back = {};
    for (int x = 0; x < out_width; ++x) {
      Colour top = pixels[size_t(y) * out_width + x];
      // The first cell sets its colour regardless, because the line before ended with a reset and
      // `fore` starts as black, which a black pixel would match.
      if (x == 0 || !(top == fore)) set_colour(&line, 38, top);
      fore = top;
      if (lower) {
        Colour bottom = pixels[size_t(y + 1) * out_width + x];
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
