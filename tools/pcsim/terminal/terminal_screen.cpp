// The screen in a terminal: a screenshot's colours scaled into half-block
// characters, or a text page as its text.
#include "tools/pcsim/terminal/terminal_screen.h"

#include <stdint.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/video/screen_image.h"
#include "platform/host/video/video_layout.h"

namespace {

constexpr TerminalSize kDefaultSize = {24, 80};
// No screen has as many pixels across or down, so a larger terminal draws
// a screen as this size does; it keeps the sizes' arithmetic in range.
constexpr int kLargestSize = 4096;
constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580

int positive_variable(const char* name) {
  const char* text = getenv(name);
  if (!text) return 0;
  int value = 0;
  const char* end = text + strlen(text);
  auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value > 0 ? value : 0;
}

struct Colour {
  uint8_t r, g, b;
  bool operator==(const Colour& o) const {
    return r == o.r && g == o.g && b == o.b;
  }
};

// The picture `rgb` of `width` × `height`, scaled down to `out_width` ×
// `out_height`: each output pixel the mean of the pixels it covers.
std::vector<Colour> scale_down(const std::vector<uint8_t>& rgb, int width,
                               int height, int out_width, int out_height) {
  std::vector<Colour> out;
  out.reserve(size_t(out_width) * out_height);
  for (int oy = 0; oy < out_height; ++oy) {
    int y0 = oy * height / out_height, y1 = (oy + 1) * height / out_height;
    for (int ox = 0; ox < out_width; ++ox) {
      int x0 = ox * width / out_width, x1 = (ox + 1) * width / out_width;
      unsigned sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c)
            sum[c] += rgb[(size_t(y) * width + x) * 3 + c];
      unsigned count = unsigned((y1 - y0) * (x1 - x0));
      out.push_back({uint8_t((sum[0] + count / 2) / count),
                     uint8_t((sum[1] + count / 2) / count),
                     uint8_t((sum[2] + count / 2) / count)});
    }
  }
  return out;
}

void set_colour(std::string* line, int layer, Colour c) {
  *line += "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(c.r) +
           ";" + std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
}

void show_graphics(FILE* out, int rows, int columns) {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  render_screen_rgb(*machine, &rgb, &width, &height);
  // One factor for both directions keeps the proportions; a picture that
  // fits already is drawn pixel for pixel.
  double factor = std::max({1.0, double(width) / columns,
                            double(height) / (2.0 * rows)});
  int out_width = std::clamp(int(width / factor + 0.5), 1, columns);
  int out_height = std::clamp(int(height / factor + 0.5), 1, 2 * rows);
  std::vector<Colour> pixels =
      scale_down(rgb, width, height, out_width, out_height);
  for (int y = 0; y < out_height; y += 2) {
    std::string line;
    bool lower = y + 1 < out_height;
    Colour fore = {}, back = {};
    for (int x = 0; x < out_width; ++x) {
      Colour top = pixels[size_t(y) * out_width + x];
      if (x == 0 || !(top == fore)) set_colour(&line, 38, top);
      fore = top;
      if (lower) {
        Colour bottom = pixels[size_t(y + 1) * out_width + x];
        if (x == 0 || !(bottom == back)) set_colour(&line, 48, bottom);
        back = bottom;
      }
      line += kUpperHalfBlock;
    }
    line += "\x1b[0m\n";
    fputs(line.c_str(), out);
  }
}

void show_text(FILE* out, const VideoLayout& layout) {
  const uint8_t* cells =
      layout_text_page(*machine, layout, machine->video.active_page);
  for (int row = 0; row < layout.rows; ++row) {
    std::string line;
    for (int column = 0; column < layout.columns; ++column) {
      uint8_t c = cells[(row * layout.columns + column) * 2];
      line += c == 0x00 || c == 0xFF ? ' '
              : c >= 0x20 && c < 0x7F ? char(c)
                                      : '?';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    fprintf(out, "%s\n", line.c_str());
  }
}

}  // namespace

TerminalSize output_size() {
  winsize size = {};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_row > 0 && size.ws_col > 0)
    return {size.ws_row, size.ws_col};
  TerminalSize chosen = kDefaultSize;
  if (int lines = positive_variable("LINES")) chosen.rows = lines;
  if (int columns = positive_variable("COLUMNS")) chosen.columns = columns;
  chosen.rows = std::min(chosen.rows, kLargestSize);
  chosen.columns = std::min(chosen.columns, kLargestSize);
  return chosen;
}

void show_screen(FILE* out, int rows, int columns) {
  const VideoLayout* layout = video_layout(machine->video.mode);
  if (layout->text)
    show_text(out, *layout);
  else
    show_graphics(out, std::clamp(rows, 1, kLargestSize),
                  std::clamp(columns, 1, kLargestSize));
}
