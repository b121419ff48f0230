// The adapter's palettes in process: each mode's defaults, the DAC's
// precision, entries set as a program would, and a mode set putting the
// defaults back under the screen image.
#include "platform/host/video/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bios_video.h"
#include "platform/host/video/screen_image.h"
#include "tests/support/memory_machine.h"

namespace {

uint32_t rgb(RgbColour c) { return uint32_t(c.r) << 16 | c.g << 8 | c.b; }

constexpr uint32_t kStandard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                    0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST(Palette, EveryModesDefaultsGiveItsStandardColours) {
  const struct {
    uint8_t mode;
    std::vector<uint32_t> colours;  // of values 0, 1, ...
  } cases[] = {
      {4, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
      {5, {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF}},
      {6, {0x000000, 0xFFFFFF}},
      {17, {0x000000, 0xFFFFFF}},
      {10, {kStandard, kStandard + 4}},
  };
  for (const auto& c : cases) {
    PaletteState p = default_palette(c.mode);
    for (size_t v = 0; v < c.colours.size(); ++v)
      EXPECT_EQ(rgb(palette_colour(p, c.mode, uint8_t(v))), c.colours[v])
          << "mode " << int(c.mode) << " value " << v;
  }
  for (uint8_t mode : {0, 1, 2, 3, 7, 9, 13, 14, 16, 18, 19}) {
    PaletteState p = default_palette(mode);
    for (int v = 0; v < 16; ++v)
      EXPECT_EQ(rgb(palette_colour(p, mode, uint8_t(v))), kStandard[v])
          << "mode " << int(mode) << " value " << v;
  }
}

TEST(Palette, TheDacKeepsEightBitColoursWithinThree) {
  for (int v = 0; v < 256; ++v) {
    int back = dac_to_8bit(dac_from_8bit(uint8_t(v)));
    EXPECT_LE(std::abs(back - v), 3) << v;
  }
  EXPECT_EQ(dac_to_8bit(21), 0x55);
  EXPECT_EQ(dac_to_8bit(42), 0xAA);
  EXPECT_EQ(dac_to_8bit(63), 0xFF);
}

TEST(Palette, AnEntrySetShowsInItsPixelValueOnly) {
  PaletteState p = default_palette(4);
  ASSERT_TRUE(palette_set_entry(&p, 4, 1, {0xFF, 0x80, 0x00}));
  EXPECT_EQ(rgb(palette_colour(p, 4, 1)), 0xFF8200u);  // levels 63 32 0
  EXPECT_EQ(rgb(palette_colour(p, 4, 2)), 0xFF55FFu);
  ASSERT_TRUE(palette_set_entry(&p, 4, 21, {1, 2, 3}));
  EXPECT_EQ(rgb(palette_colour(p, 4, 2)), 0x000000u)
      << "value 2 goes through register 2 to DAC entry 21";
  EXPECT_EQ(rgb(palette_colour(p, 4, 3)), 0xFFFFFFu);

  PaletteState full = default_palette(19);
  ASSERT_TRUE(palette_set_entry(&full, 19, 200, {0x10, 0x20, 0xFC}));
  EXPECT_EQ(rgb(palette_colour(full, 19, 200)), 0x1020FFu);

  PaletteState tandy = default_palette(9);
  ASSERT_TRUE(palette_set_entry(&tandy, 9, 3, {0xF0, 0x60, 0x50}));
  EXPECT_EQ(rgb(palette_colour(tandy, 9, 3)), 0xFF5555u) << "nearest";
  EXPECT_FALSE(palette_set_entry(&tandy, 9, 16, {0, 0, 0}));
  EXPECT_EQ(palette_entries(9), 16);
  EXPECT_EQ(palette_entries(13), 256);
}

TEST(Palette, TheScreenShowsThePaletteUntilAModeSet) {
  MemoryMachine pc;
  bios_set_video_mode(13);
  int width = 0, height = 0;
  std::vector<uint8_t> values(320 * 200, 5);
  ASSERT_TRUE(write_screen_pixels(pc.state(), values, 320, 200));
  palette_set_entry(&pc.state().palette, 13, 5, {0x12, 0x34, 0x56});
  std::vector<uint8_t> image;
  ASSERT_TRUE(render_screen_rgb(pc.state(), &image, &width, &height));
  EXPECT_EQ(image[0] << 16 | image[1] << 8 | image[2], 0x103555);
  bios_set_video_mode(13);
  ASSERT_TRUE(write_screen_pixels(pc.state(), values, 320, 200));
  ASSERT_TRUE(render_screen_rgb(pc.state(), &image, &width, &height));
  EXPECT_EQ(image[0] << 16 | image[1] << 8 | image[2], 0xAA00AA);
}

TEST(Palette, TextCellsShowThroughThePalette) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  pc.state().adapter.text_memory[1] = 0x1F;  // white on blue
  palette_set_entry(&pc.state().palette, 3, 1, {0x40, 0x40, 0x40});
  std::vector<uint8_t> image;
  int width = 0, height = 0;
  ASSERT_TRUE(render_screen_rgb(pc.state(), &image, &width, &height));
  EXPECT_EQ(image[0] << 16 | image[1] << 8 | image[2], 0x414141);
}

}  // namespace
