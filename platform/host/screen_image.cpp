// Pixel values and RGB pictures of a machine's screen, through the mode
// layouts the adapter displays.
#include "platform/host/screen_image.h"

#include "platform/host/glyphs.h"
#include "platform/host/video_layout.h"

namespace {

// Turns the machine's current video mode and memory into pixel values or an RGB picture, and
// writes pixel values back. Each public function starts from the mode's layout and returns false
// when there is none. Reading and writing go through screen_pixel_size, which also refuses text
// modes. Rendering takes both kinds: graphics pixels are read as values and then coloured, while
// text cells are drawn glyph by glyph. Values and RGB triples run left to right, then top to
// bottom.
struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kStandard[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
};
constexpr Rgb kCgaMode4[4] = {
    {0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
constexpr Rgb kCgaMode5[4] = {
    {0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0xFF}};
constexpr Rgb kMono[2] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}};

// Adding 31, about half the divisor, rounds to the nearest level: 20 gives 5131 / 63 = 81, and 63
// gives exactly 255.
uint8_t from_six_bits(int level) {
  return static_cast<uint8_t>((level * 255 + 31) / 63);
}

// The 256-colour palette a mode-19 screen starts with: the 16 standard
// colours, a ramp of 16 greys, then nine wheels of 24 hues (three
// brightnesses, each at three saturations), and 8 blacks.
struct Palette256 {
  Rgb colours[256];
};

Palette256 make_palette256() {
  // The braces zero every entry. The wheels below end at index 247, so 248 to 255 stay black
  // without being written.
  Palette256 palette{};
  for (int i = 0; i < 16; ++i) palette.colours[i] = kStandard[i];
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24,
                              28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) {
    uint8_t grey = from_six_bits(kGreys[i]);
    palette.colours[16 + i] = {grey, grey, grey};
  }
  constexpr int kHigh[3] = {63, 28, 16};
  constexpr int kLowPart[3] = {0, 49, 71};  // low level, % of high
  int index = 32;
  for (int brightness = 0; brightness < 3; ++brightness) {
    for (int saturation = 0; saturation < 3; ++saturation) {
      int high = kHigh[brightness];
      // Integer division drops the fraction: with high 63 the three low levels are 0, 30 and 44.
      int low = high * kLowPart[saturation] / 100;
      // Around the wheel: blue, magenta, red, yellow, green, cyan; each
      // side rises or falls in four steps.
      for (int hue = 0; hue < 24; ++hue) {
        int side = hue / 4, step = hue % 4;
        // A side stops one step short of its end level, which the next side starts with. For 0 to
        // 63, rising gives 0, 15, 31, 47 and falling gives 63, 48, 32, 16.
        int rising = low + (high - low) * step / 4;
        int falling = high - (high - low) * step / 4;
        int r, g, b;
        switch (side) {
          case 0: r = rising; g = low; b = high; break;
          case 1: r = high; g = low; b = falling; break;
          case 2: r = high; g = rising; b = low; break;
          case 3: r = falling; g = high; b = low; break;
          case 4: r = low; g = high; b = rising; break;
          default: r = low; g = falling; b = high; break;
        }
        // The loop order fixes each colour's place at 32 + brightness * 72 + saturation * 24 +
        // hue, so reordering the loops would renumber the palette.
        palette.colours[index++] = {from_six_bits(r), from_six_bits(g),
                                    from_six_bits(b)};
      }
    }
  }
  return palette;
}

Rgb graphics_colour(uint8_t mode, uint8_t value) {
  // Built on the first call and kept for later ones, since this runs once for every pixel.
  static const Palette256 palette256 = make_palette256();
  switch (mode) {
    // The masks keep the index inside each small table. Mode 19 needs none, as a byte cannot
    // exceed the last of its 256 entries.
    case 4: return kCgaMode4[value & 3];
    case 5: return kCgaMode5[value & 3];
    case 6: case 17: return kMono[value & 1];
    case 19: return palette256.colours[value];
    default: return kStandard[value & 15];
  }
}

// The vector must already have room for the pixel; render_screen_rgb sizes it before drawing.
void put(std::vector<uint8_t>* rgb, size_t pixel, Rgb colour) {
  (*rgb)[pixel * 3] = colour.r;
  (*rgb)[pixel * 3 + 1] = colour.g;
  (*rgb)[pixel * 3 + 2] = colour.b;
}

// A text cell's colours: the attribute's low nibble on its high three bits
// (the high bit blinks); mode 7 shows normal, bright, reverse and hidden.
void text_colours(uint8_t mode, uint8_t attribute, Rgb* fore, Rgb* back) {
  if (mode == 7) {
    *back = kStandard[0];
    // The mask ignores bits 3 and 7, so 0x70, 0x78 and 0xF0 are all reverse. This test must come
    // before the hidden one, because 0x70 also has its low three bits clear.
    if ((attribute & 0x77) == 0x70) {
      *fore = kStandard[0];
      *back = kStandard[7];
    } else if ((attribute & 0x07) == 0) {
      *fore = kStandard[0];
    } else {
      *fore = attribute & 0x08 ? kStandard[15] : kStandard[7];
    }
    return;
  }
  *fore = kStandard[attribute & 0x0F];
  *back = kStandard[(attribute >> 4) & 0x07];
}

}  // namespace

// On false, width and height are left as they were.
bool screen_pixel_size(const Machine& m, int* width, int* height) {
  const VideoLayout* layout = video_layout(m.video.mode);
  if (!layout || layout->text) return false;
  *width = layout->width;
  *height = layout->height;
  return true;
}

bool read_screen_pixels(const Machine& m, std::vector<uint8_t>* values,
                        int* width, int* height) {
  if (!screen_pixel_size(m, width, height)) return false;
  // The layout cannot be null here, because screen_pixel_size has just found it for the same mode.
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
  // The size and the number of values must fit the screen exactly; otherwise nothing is written.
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

bool render_screen_rgb(const Machine& m, std::vector<uint8_t>* rgb,
                       int* width, int* height) {
  const VideoLayout* layout = video_layout(m.video.mode);
  if (!layout) return false;
  if (!layout->text) {
    std::vector<uint8_t> values;
    // This also sets width and height. It cannot fail here, since the layout exists and is not a
    // text one.
    read_screen_pixels(m, &values, width, height);
    rgb->resize(values.size() * 3);
    for (size_t i = 0; i < values.size(); ++i)
      put(rgb, i, graphics_colour(m.video.mode, values[i]));
    return true;
  }
  const int cell_height = layout->char_height;
  *width = layout->columns * 8;
  *height = layout->rows * cell_height;
  rgb->resize(static_cast<size_t>(*width) * *height * 3);
  const uint8_t* cells = layout_text_page(m, *layout, m.video.active_page);
  for (int row = 0; row < layout->rows; ++row) {
    for (int column = 0; column < layout->columns; ++column) {
      // A cell is two bytes, the character and then its attribute.
      const uint8_t* cell = cells + (row * layout->columns + column) * 2;
      Rgb fore, back;
      text_colours(m.video.mode, cell[1], &fore, &back);
      for (int line = 0; line < cell_height; ++line) {
        uint8_t bits = glyph_row(cell[0], cell_height, line);
        for (int x = 0; x < 8; ++x) {
          size_t pixel = static_cast<size_t>(row * cell_height + line) * *width +
                         column * 8 + x;
          // Bit 7 of the glyph row is the leftmost pixel.
          put(rgb, pixel, bits & (0x80 >> x) ? fore : back);
        }
      }
    }
  }
  return true;
}
