// Pixel pictures through libchafa: the picture handed to a canvas in the
// protocol's pixel mode.
#include "tools/pixels/pixel_encoding.h"

#include <chafa.h>

std::string encode_pixels(const uint8_t* rgb, int width, int height,
                          PixelEncoding encoding) {
  // One thread: a screen's picture is small, and chafa's pool of a thread
  // a processor costs more to start than it saves (docs/performance.md).
  chafa_set_n_threads(1);
  // Chafa scales a picture to its canvas: a canvas of one "cell" of the
  // picture's own size keeps every pixel as it is.
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, 1, 1);
  chafa_canvas_config_set_cell_geometry(config, width, height);
  chafa_canvas_config_set_pixel_mode(config, encoding == PixelEncoding::kKitty
                                                 ? CHAFA_PIXEL_MODE_KITTY
                                                 : CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  // The screen's colours as they are: no dithering, no colour space games.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb, width, height,
                               width * 3);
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
