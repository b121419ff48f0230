// Pixel pictures: the terminal asked what it speaks, and the picture handed
// to libchafa's canvas in that pixel mode.
#include "tools/pcsim/terminal/pixel_picture.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chafa.h>

#include <cstdlib>
#include <cstring>

namespace {

// How long a terminal may take to say what it is.
constexpr int kAnswerMilliseconds = 300;
constexpr int kSixelBand = 6;

}  // namespace

PixelProtocol terminal_pixel_protocol(int in, int out) {
  const char* term = getenv("TERM");
  if (getenv("KITTY_WINDOW_ID") || (term && strcmp(term, "xterm-kitty") == 0))
    return PixelProtocol::kKitty;
  termios saved;
  if (tcgetattr(in, &saved) != 0) return PixelProtocol::kNone;
  termios quiet = saved;
  quiet.c_lflag &= ~(ICANON | ECHO);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(in, TCSANOW, &quiet);
  // Primary device attributes: ESC [ ? 6x ; ... c, where 4 means sixel.
  std::string answer;
  if (write(out, "\x1b[c", 3) == 3) {
    pollfd fd = {in, POLLIN, 0};
    while (answer.size() < 128 && poll(&fd, 1, kAnswerMilliseconds) > 0) {
      char byte;
      if (read(in, &byte, 1) != 1) break;
      answer += byte;
      if (byte == 'c') break;
    }
  }
  tcsetattr(in, TCSANOW, &saved);
  size_t start = answer.find("\x1b[?");
  if (start == std::string::npos || answer.back() != 'c')
    return PixelProtocol::kNone;
  std::string list =
      ";" + answer.substr(start + 3, answer.size() - start - 4) + ";";
  return list.find(";4;") != std::string::npos ? PixelProtocol::kSixel
                                               : PixelProtocol::kNone;
}

std::string pixel_picture(const std::vector<uint8_t>& rgb, int width,
                          int height, PixelProtocol protocol) {
  // Chafa scales a picture to its canvas, and a sixel canvas to whole
  // bands of six rows: a canvas of one "cell" of the picture's own size,
  // padded to whole bands, keeps every pixel as it is.
  int padded_width = width;
  int padded_height = (height + kSixelBand - 1) / kSixelBand * kSixelBand;
  std::vector<uint8_t> padded(size_t(padded_width) * padded_height * 3, 0);
  for (int y = 0; y < height; ++y)
    memcpy(&padded[size_t(y) * padded_width * 3], &rgb[size_t(y) * width * 3],
           size_t(width) * 3);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, 1, 1);
  chafa_canvas_config_set_cell_geometry(config, padded_width, padded_height);
  chafa_canvas_config_set_pixel_mode(config, protocol == PixelProtocol::kKitty
                                                 ? CHAFA_PIXEL_MODE_KITTY
                                                 : CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  // The screen's colours as they are: no dithering, no colour space games.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, padded.data(),
                               padded_width, padded_height, padded_width * 3);
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(db);
  GString* printed = chafa_canvas_print(canvas, info);
  std::string out(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return out;
}
