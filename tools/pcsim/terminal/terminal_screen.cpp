// The screen in a terminal: a screenshot's colours scaled into half-block
// characters (platform/host/video/half_block_picture.h), or a text page as
// its text.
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
#include "platform/host/video/half_block_picture.h"
#include "platform/host/video/screen_image.h"
#include "platform/host/video/video_layout.h"
#include "tools/pcsim/terminal/pixel_picture.h"

namespace {

// Draws the current machine's screen in a terminal by one of two routes. The first asks the
// terminal about its pixels, has an encoder turn the rendered screen into one string and writes
// that to standard output. It returns false when a condition is not met, which leaves the caller
// free to take the second route, where the video mode decides between plain text and half-block
// characters. Both routes read the global `machine`, so it must be set before either is called.
constexpr TerminalSize kDefaultSize = {24, 80};
// No screen has as many pixels across or down, so a larger terminal draws
// a screen as this size does; it keeps the sizes' arithmetic in range.
constexpr int kLargestSize = 4096;

// Gives 0 for a variable that is unset, empty, not positive, too large for an int or followed by
// other characters: "132" gives 132, "80x" stops before the end and gives 0.
int positive_variable(const char* name) {
  const char* text = getenv(name);
  if (!text) return 0;
  int value = 0;
  const char* end = text + strlen(text);
  auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value > 0 ? value : 0;
}

void show_graphics(FILE* out, int rows, int columns) {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  render_screen_rgb(*machine, &rgb, &width, &height);
  fputs(half_block_picture(rgb, width, height, height, rows, columns).c_str(),
        out);
}

// A cell takes two bytes, the character first. With 80 columns, row 1, column 2 is read at (80 +
// 2) * 2 = 164.
void show_text(FILE* out, const VideoLayout& layout) {
  const uint8_t* cells =
      layout_text_page(*machine, layout, machine->video.active_page);
  for (int row = 0; row < layout.rows; ++row) {
    std::string line;
    for (int column = 0; column < layout.columns; ++column) {
      uint8_t c = cells[(row * layout.columns + column) * 2];
      line += c == 0x00 || c == 0xFF  ? ' '
              : c >= 0x20 && c < 0x7F ? char(c)
                                      : '?';
    }
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased and an empty one printed.
    line.erase(line.find_last_not_of(' ') + 1);
    fprintf(out, "%s\n", line.c_str());
  }
}

}  // namespace

// The foreground check comes before the query, which changes the terminal's settings and reads
// from it: job control would stop a background process there. Two rows are the least that leave
// one for the picture above the last line.
bool show_screen_in_pixels() {
  const VideoLayout* layout = video_layout(machine->video.mode);
  winsize size = {};
  if (layout->text || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
      tcgetpgrp(STDIN_FILENO) != getpgrp() ||
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row < 2)
    return false;
  PixelTerminal terminal =
      ask_pixel_terminal(STDIN_FILENO, STDOUT_FILENO, nullptr);
  if (terminal.protocol == PixelProtocol::kNone) return false;
  std::string encoder = pixel_encoder("show");
  if (encoder.empty()) return false;
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  render_screen_rgb(*machine, &rgb, &width, &height);
  // The screenshot's proportions, as in half blocks, filling the terminal
  // above its last line.
  PixelSize shown =
      fill_size(width, height, pixel_room(terminal, size, size.ws_row - 1),
                terminal.protocol);
  std::string picture;
  // The picture is collected whole before any of it is written, so a failed encoding puts no
  // partial picture on the terminal.
  if (!pixel_picture(encoder, rgb, width, height, shown, terminal.protocol,
                     &picture))
    return false;
  picture += "\n";
  fflush(stdout);
  return fwrite(picture.data(), 1, picture.size(), stdout) == picture.size();
}

TerminalSize output_size() {
  winsize size = {};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_row > 0 && size.ws_col > 0)
    return {size.ws_row, size.ws_col};
  // Each variable replaces its own default alone: with only COLUMNS=132 set, the size is 24 rows
  // by 132 columns.
  TerminalSize chosen = kDefaultSize;
  if (int lines = positive_variable("LINES")) chosen.rows = lines;
  if (int columns = positive_variable("COLUMNS")) chosen.columns = columns;
  chosen.rows = std::min(chosen.rows, kLargestSize);
  chosen.columns = std::min(chosen.columns, kLargestSize);
  return chosen;
}

// A text page ignores `rows` and `columns`. For graphics a size of 0 or less is raised to 1.
void show_screen(FILE* out, int rows, int columns) {
  const VideoLayout* layout = video_layout(machine->video.mode);
  if (layout->text)
    show_text(out, *layout);
  else
    show_graphics(out, std::clamp(rows, 1, kLargestSize),
                  std::clamp(columns, 1, kLargestSize));
}
