// The screen as a person sees it: each mode's colours and text cells.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

#include "platform/bios_video.h"
#include "platform/dos_console.h"
#include "platform/host/video/screen_image.h"
#include "platform/video_adapter.h"
#include "tests/support/memory_machine.h"

namespace {

// Renders the machine's screen to RGB and compares chosen pixels with the colours expected for the
// mode. Each test creates a MemoryMachine, sets a BIOS mode, puts pixels or character cells into
// it and calls render_screen_rgb. The BIOS and video calls take no machine argument while
// rendering reads pc.state(), so the tests rely on the MemoryMachine being the one those calls act
// on. The result holds three bytes per pixel, row by row from the top left.
struct ColourCase {
  uint8_t mode;
  uint8_t value;
  uint32_t rgb;
};

TEST(ScreenImage, GraphicsModesShowTheirStandardColours) {
  const ColourCase cases[] = {
      {4, 1, 0x55FFFF},   {4, 2, 0xFF55FF},   {5, 2, 0xFF55FF},
      {5, 3, 0xFFFFFF},   {6, 1, 0xFFFFFF},   {17, 0, 0x000000},
      {9, 6, 0xAA5500},   {10, 3, 0x00AAAA},  {13, 9, 0x5555FF},
      {14, 12, 0xFF5555}, {16, 7, 0xAAAAAA},  {18, 15, 0xFFFFFF},
      {19, 4, 0xAA0000},  {19, 31, 0xFFFFFF}, {19, 16, 0x000000},
      {19, 32, 0x0000FF}, {19, 40, 0xFF0000}, {19, 255, 0x000000},
  };
  for (const ColourCase& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(c.mode);
    int width, height;
    ASSERT_TRUE(screen_pixel_size(pc.state(), &width, &height));
    // One byte per pixel in every mode, all background except the pixel set below.
    std::vector<uint8_t> values(width * height, 0);
    values[width + 1] = c.value;  // pixel (1, 1)
    ASSERT_TRUE(write_screen_pixels(pc.state(), values, width, height));
    std::vector<uint8_t> rgb;
    int rgb_width, rgb_height;
    ASSERT_TRUE(render_screen_rgb(pc.state(), &rgb, &rgb_width, &rgb_height));
    ASSERT_EQ(rgb_width, width);
    ASSERT_EQ(rgb_height, height);
    // The same index as in values, times three for red, green and blue: at a width of 640, pixel
    // (1, 1) starts at byte 641 * 3 = 1923.
    const uint8_t* pixel = &rgb[(width + 1) * 3];
    uint32_t seen = pixel[0] << 16 | pixel[1] << 8 | pixel[2];
    EXPECT_EQ(seen, c.rgb) << "mode " << int(c.mode) << " value "
                           << int(c.value);
    // Pixel (0, 0) was left at value 0; the OR of its channels is 0 only if all three are.
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0) << "value 0 is black";
  }
}

TEST(ScreenImage, TextModesShowTheActivePagesCells) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  // A cell is a character byte followed by its attribute byte, so offset 2 within the page is the
  // second cell of the top row.
  video_write(0xB800, 0x1000 + 2, 'W');   // page 1, column 1
  video_write(0xB800, 0x1000 + 3, 0x1E);  // yellow on blue
  bios_select_display_page(1);
  std::vector<uint8_t> rgb;
  int width, height;
  ASSERT_TRUE(render_screen_rgb(pc.state(), &rgb, &width, &height));
  // 80 columns of 8 pixels by 25 rows of 16.
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  int yellow = 0, blue = 0;
  // The cell at column 1 of row 0 covers x 8 to 15 and y 0 to 15.
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) {
      const uint8_t* p = &rgb[(y * width + x) * 3];
      yellow += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x55;
      blue += p[0] == 0 && p[1] == 0 && p[2] == 0xAA;
    }
  EXPECT_GT(yellow, 10);
  // The cell has 8 * 16 = 128 pixels, so this sum leaves no room for a third colour, while the
  // check above needs a visible letter without fixing its shape.
  EXPECT_EQ(yellow + blue, 128);
}

// Mode 7 through its registers and grey DAC, as a VGA shows it: the
// foreground nibble and the background's three bits each through the
// palette, and line 15 of a cell lit where the low three bits are 001.
TEST(ScreenImage, TheMonochromeModeShowsThroughItsRegisters) {
  const struct {
    uint8_t attribute;
    uint32_t fore, back;
    bool underline;
  } cases[] = {
      {0x07, 0xAAAAAA, 0x000000, false}, {0x0F, 0xFFFFFF, 0x000000, false},
      {0x70, 0x000000, 0xAAAAAA, false}, {0x00, 0x000000, 0x000000, false},
      {0x01, 0xAAAAAA, 0x000000, true},  {0x09, 0xFFFFFF, 0x000000, true},
      {0x08, 0xAAAAAA, 0x000000, false}, {0x71, 0xAAAAAA, 0xAAAAAA, true},
      {0xF0, 0x000000, 0xAAAAAA, false}, {0x17, 0xAAAAAA, 0xAAAAAA, false},
  };
  MemoryMachine pc;
  bios_set_video_mode(7);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each case takes two cells, four bytes: an H and then a space with the same attribute.
    video_write(0xB000, uint16_t(i * 4), 'H');
    video_write(0xB000, uint16_t(i * 4 + 1), cases[i].attribute);
    video_write(0xB000, uint16_t(i * 4 + 2), ' ');
    video_write(0xB000, uint16_t(i * 4 + 3), cases[i].attribute);
  }
  std::vector<uint8_t> rgb;
  int width, height;
  ASSERT_TRUE(render_screen_rgb(pc.state(), &rgb, &width, &height));
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Two cells are 16 pixels wide, so case 3 has its letter at x = 48 and its blank at x = 56.
    int letter = int(i) * 16, blank = letter + 8;
    std::set<uint32_t> seen;
    for (int y = 0; y < 15; ++y)
      for (int x = letter; x < letter + 8; ++x) seen.insert(at(x, y));
    EXPECT_EQ(seen, (std::set<uint32_t>{c.fore, c.back}))
        << std::hex << int(c.attribute);
    EXPECT_EQ(at(blank + 3, 5), c.back) << std::hex << int(c.attribute);
    EXPECT_EQ(at(blank + 3, 15), c.underline ? c.fore : c.back)
        << std::hex << int(c.attribute);
    EXPECT_EQ(at(blank + 3, 14), c.back) << std::hex << int(c.attribute);
  }
}

}  // namespace
