// Pixel values and RGB pictures of a machine's screen, through the mode
// layouts the adapter displays and its palettes.
#include "platform/host/video/screen_image.h"

#include "platform/host/video/glyphs.h"
#include "platform/host/video/palette.h"
#include "platform/host/video/video_layout.h"

namespace {

// Converts between a machine's video memory and flat pixel arrays, and draws the whole screen in
// RGB. Graphics modes go through the mode layout to pixel values and then through a colour table;
// text modes draw each cell's glyph in its attribute's two colours. Everything depends on the
// machine's current mode, so sizes and values hold only until the next mode set.
void put(std::vector<uint8_t>* rgb, size_t pixel, RgbColour colour) {
  (*rgb)[pixel * 3] = colour.r;
  (*rgb)[pixel * 3 + 1] = colour.g;
  (*rgb)[pixel * 3 + 2] = colour.b;
}

// Whether the CRT controller underlines line `line` of a cell: on the
// mode's underline line, where the attribute's low three bits are 001.
bool underlined(const VideoLayout& layout, uint8_t attribute, int line) {
  // Bit 3 is ignored, so attributes 01h and 09h are both underlined and 07h is not. An underline
  // line outside the cell's rows matches nothing.
  return line == layout.underline_line && (attribute & 0x07) == 0x01;
}

}  // namespace

// Bit 7 takes no part in either colour: attribute 9Eh gives foreground value 14 on background
// value 1, the same as 1Eh.
void text_cell_colours(const Machine& m, uint8_t attribute, RgbColour* fore,
                       RgbColour* back) {
  *fore = palette_colour(m.palette, m.video.mode, attribute & 0x0F);
  *back = palette_colour(m.palette, m.video.mode, (attribute >> 4) & 0x07);
}

bool screen_pixel_size(const Machine& m, int* width, int* height) {
  const VideoLayout* layout = video_layout(m.video.mode);
  // Refusing here leaves `width` and `height` unwritten, so callers must check the result before
  // using them.
  if (!layout || layout->text) return false;
  *width = layout->width;
  *height = layout->height;
  return true;
}

bool read_screen_pixels(const Machine& m, std::vector<uint8_t>* values,
                        int* width, int* height) {
  if (!screen_pixel_size(m, width, height)) return false;
  // The lookup can be dereferenced because screen_pixel_size has just succeeded for this same
  // mode.
  const VideoLayout& layout = *video_layout(m.video.mode);
  values->resize(static_cast<size_t>(*width) * *height);
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x)
      (*values)[static_cast<size_t>(y) * *width + x] =
          layout_get_pixel(m, layout, x, y);
  return true;
}

bool write_screen_pixels(Machine& m, const std::vector<uint8_t>& values,
                         int width, int height) {
  int screen_width, screen_height;
  // The size is compared before any pixel is written, so a mismatched picture leaves the screen as
  // it was. The array's length is checked too, since the loops index it by width and height alone.
  if (!screen_pixel_size(m, &screen_width, &screen_height) ||
      width != screen_width || height != screen_height ||
      values.size() != static_cast<size_t>(width) * height)
    return false;
  const VideoLayout& layout = *video_layout(m.video.mode);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      layout_set_pixel(m, layout, x, y,
                       values[static_cast<size_t>(y) * width + x]);
  return true;
}

bool screen_value_colours(const Machine& m, RgbColour colours[256]) {
  const VideoLayout* layout = video_layout(m.video.mode);
  if (!layout || layout->text) return false;
  // The table is filled for all 256 byte values, so it can be indexed by any pixel value without a
  // range check.
  for (int value = 0; value < 256; ++value)
    colours[value] = palette_colour(m.palette, m.video.mode, uint8_t(value));
  return true;
}

bool render_screen_rgb(const Machine& m, std::vector<uint8_t>* rgb, int* width,
                       int* height) {
  const VideoLayout* layout = video_layout(m.video.mode);
  if (!layout) return false;
  if (!layout->text) {
    std::vector<uint8_t> values;
    // The result needs no check: the layout exists and is not text, the two conditions on which
    // this call depends.
    read_screen_pixels(m, &values, width, height);
    // Each value's colour asked once, not once a pixel.
    RgbColour colours[256];
    screen_value_colours(m, colours);
    rgb->resize(values.size() * 3);
    for (size_t i = 0; i < values.size(); ++i) put(rgb, i, colours[values[i]]);
    return true;
  }
  const int cell_height = layout->char_height;
  *width = layout->columns * 8;
  *height = layout->rows * cell_height;
  rgb->resize(static_cast<size_t>(*width) * *height * 3);
  const uint8_t* cells = layout_text_page(m, *layout, m.video.active_page);
  for (int row = 0; row < layout->rows; ++row) {
    for (int column = 0; column < layout->columns; ++column) {
      // A cell is two bytes, the character and then its attribute, with rows packed one after
      // another.
      const uint8_t* cell = cells + (row * layout->columns + column) * 2;
      RgbColour fore, back;
      text_cell_colours(m, cell[1], &fore, &back);
      for (int line = 0; line < cell_height; ++line) {
        // An underlined row is drawn solid in the foreground colour, replacing the glyph's own
        // bits there.
        uint8_t bits = underlined(*layout, cell[1], line)
                           ? 0xFF
                           : glyph_row(cell[0], cell_height, line);
        for (int x = 0; x < 8; ++x) {
          size_t pixel =
              static_cast<size_t>(row * cell_height + line) * *width +
              column * 8 + x;
          // The mask starts at bit 7 because a glyph row's leftmost pixel is its high bit.
          put(rgb, pixel, bits & (0x80 >> x) ? fore : back);
        }
      }
    }
  }
  return true;
}
