// The adapter's palettes in process: each mode's defaults, the DAC's
// precision, entries set as a program would, and a mode set putting the
// defaults back under the screen image.
#include "platform/host/video/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host/hardware/video_modes.h"
#include "platform/host/video/screen_image.h"
#include "tests/support/memory_machine.h"

namespace {

// Packs a colour as 0xRRGGBB, the form of the tables below.
uint32_t rgb(RgbColour c) { return uint32_t(c.r) << 16 | c.g << 8 | c.b; }

// Indexed by the four-bit colour: bit 0 blue, bit 1 green, bit 2 red, bit 3 bright. Entry 6 is
// brown, 0xAA5500, where the pattern alone would give 0xAAAA00.
constexpr uint32_t kStandard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                    0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The DAC a VGA BIOS loads, entry by entry, from how the tables are made:
// the EGA's and the CGA's 64 by their bits, the monochrome mode's greys by
// bits 3 and 4, and the 256-colour table's nine wheels from their five
// levels each.
using Dac = std::vector<std::array<uint8_t, 3>>;

// Bits 0 to 2 add 42 of 63 to blue, green and red, and bits 3 to 5 add 21 to the same channels.
// Entry 0x14 has bits 2 and 4 set: red 42, green 21, blue 0, which is brown.
Dac ega_dac() {
  Dac dac;
  for (int v = 0; v < 64; ++v)
    dac.push_back({uint8_t(42 * (v >> 2 & 1) + 21 * (v >> 5 & 1)),
                   uint8_t(42 * (v >> 1 & 1) + 21 * (v >> 4 & 1)),
                   uint8_t(42 * (v & 1) + 21 * (v >> 3 & 1))});
  return dac;
}

Dac cga_dac() {
  Dac dac;
  for (int v = 0; v < 64; ++v) {
    // Bit 4 is a shared intensity that raises all three channels, unlike the EGA's separate bits.
    int i = 21 * (v >> 4 & 1);
    // The mask leaves out bits 3 and 5, which have no effect in this table, so 0x06, 0x0E, 0x26
    // and 0x2E are all brown. With bit 4 set the entry is not brown: 0x16 gives 63, 63, 21, bright
    // yellow.
    bool brown = (v & 0x17) == 0x06;
    dac.push_back({uint8_t(42 * (v >> 2 & 1) + i),
                   uint8_t(brown ? 21 : 42 * (v >> 1 & 1) + i),
                   uint8_t(42 * (v & 1) + i)});
  }
  return dac;
}

Dac grey_dac() {
  Dac dac;
  for (int v = 0; v < 64; ++v) {
    // Either bit alone gives 42, both give 63 and neither gives black.
    uint8_t level = (v & 0x08) ? ((v & 0x10) ? 63 : 42) : ((v & 0x10) ? 42 : 0);
    dac.push_back({level, level, level});
  }
  return dac;
}

Dac full_dac() {
  Dac dac;
  // Dividing by 4 takes 8-bit channels to the DAC's 6 bits: 0x55 becomes 21, 0xAA 42 and 0xFF 63.
  for (uint32_t c : kStandard)
    dac.push_back({uint8_t((c >> 16) / 4), uint8_t((c >> 8 & 0xFF) / 4),
                   uint8_t((c & 0xFF) / 4)});
  for (uint8_t g : {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18, 0x1C, 0x20,
                    0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F})
    dac.push_back({g, g, g});
  // Three groups of three wheels, with peaks 0x3F, 0x1C and 0x10. Within a group the lowest level
  // rises, which makes the colours paler.
  const uint8_t wheels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
      {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
      {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
      {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  for (const auto& level : wheels) {
    // Each of the six legs has four entries, starting at its own corner and leaving the next
    // corner to the next leg, so a wheel is 24 entries with no corner repeated. Rising channels
    // read level[k], falling ones level[4 - k].
    uint8_t low = level[0], high = level[4];
    // Blue to magenta, to red, to yellow, to green, to cyan, back to blue.
    for (int k = 0; k < 4; ++k) dac.push_back({level[k], low, high});
    for (int k = 0; k < 4; ++k) dac.push_back({high, low, level[4 - k]});
    for (int k = 0; k < 4; ++k) dac.push_back({high, level[k], low});
    for (int k = 0; k < 4; ++k) dac.push_back({level[4 - k], high, low});
    for (int k = 0; k < 4; ++k) dac.push_back({low, high, level[k]});
    for (int k = 0; k < 4; ++k) dac.push_back({low, level[4 - k], high});
  }
  while (dac.size() < 256) dac.push_back({0, 0, 0});
  // The 16 colours, 16 greys and 9 * 24 wheel entries make 248; the last eight are black.
  return dac;
}

TEST(Palette, EveryModeLoadsTheVgaBiosTables) {
  using Registers = std::array<uint8_t, 16>;
  // Register 6 points at 0x14 because this DAC has its brown there, while the CGA table below has
  // it at 0x06.
  const Registers ega = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  const Registers cga = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                         0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  // Values 1 to 3 reach 0x13, 0x15 and 0x17 in the CGA DAC: bright cyan, bright magenta and white.
  const Registers four = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  const Registers two = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                         0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
  const Registers mono = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                          0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
  const Registers white = {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                           0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
  const Registers identity = {0, 1, 2,  3,  4,  5,  6,  7,
                              8, 9, 10, 11, 12, 13, 14, 15};
  const struct {
    uint8_t mode;
    const Registers& registers;
    Dac dac;
  } cases[] = {
      {0, ega, ega_dac()},        {1, ega, ega_dac()},    {2, ega, ega_dac()},
      {3, ega, ega_dac()},        {4, four, cga_dac()},   {5, four, cga_dac()},
      {6, two, cga_dac()},        {7, mono, grey_dac()},  {9, cga, cga_dac()},
      {10, cga, cga_dac()},       {13, cga, cga_dac()},   {14, cga, cga_dac()},
      {16, ega, ega_dac()},       {17, white, ega_dac()}, {18, ega, ega_dac()},
      {19, identity, full_dac()},
  };
  // Each layout must have a case and the counts must agree, so a mode added to kVideoLayouts fails
  // here until its tables are listed.
  size_t rows = 0;
  for (const VideoLayout& row : kVideoLayouts) {
    ++rows;
    bool listed = false;
    for (const auto& c : cases) listed |= c.mode == row.mode;
    EXPECT_TRUE(listed) << "mode " << int(row.mode) << " has no case";
  }
  EXPECT_EQ(rows, std::size(cases));
  for (const auto& c : cases) {
    PaletteState p = default_palette(c.mode);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(p.attribute[i], c.registers[i])
          << "mode " << int(c.mode) << " register " << i;
    // The 64-entry tables fill only the start of the DAC; the entries beyond them must be 0.
    for (int i = 0; i < kDacEntries; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(p.dac[i][k], size_t(i) < c.dac.size() ? c.dac[i][k] : 0)
            << "mode " << int(c.mode) << " dac " << i << " channel " << k;
  }
}

TEST(Palette, EveryModesValuesShowItsColours) {
  const struct {
    uint8_t mode;
    std::vector<uint32_t> colours;  // of values 0, 1, ...
  } cases[] = {
      {4, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
      {5, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
      {6, {0x000000, 0xFFFFFF}},
      {17, {0x000000, 0xFFFFFF}},
      {10, {kStandard, kStandard + 4}},
      {7,
       {0x000000, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA,
        0xAAAAAA, 0xAAAAAA, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
        0xFFFFFF, 0xFFFFFF}},
      // The 256-colour table in 8 bits: the first wheel's blues and reds,
      // the second's and the last's first entries.
      {19, {kStandard, kStandard + 16}},
  };
  for (const auto& c : cases) {
    PaletteState p = default_palette(c.mode);
    for (size_t v = 0; v < c.colours.size(); ++v)
      EXPECT_EQ(rgb(palette_colour(p, c.mode, uint8_t(v))), c.colours[v])
          << "mode " << int(c.mode) << " value " << v;
  }
  // The first wheel starts at 32 and each takes 24 entries, so 56 opens the second, 104 the fourth
  // and 176 the seventh. Value 33 is the first wheel's second entry, levels 0x10, 0, 0x3F, which
  // show as 0x4100FF.
  PaletteState full = default_palette(19);
  const struct {
    uint8_t value;
    uint32_t colour;
  } full_cases[] = {{32, 0x0000FF},  {33, 0x4100FF},  {34, 0x7D00FF},
                    {35, 0xBE00FF},  {40, 0xFF0000},  {56, 0x7D7DFF},
                    {104, 0x000071}, {176, 0x000041}, {247, 0x2D3141},
                    {248, 0x000000}};
  for (const auto& c : full_cases)
    EXPECT_EQ(rgb(palette_colour(full, 19, c.value)), c.colour)
        << "value " << int(c.value);
  // These modes use different registers and DACs, yet must all come out as the sixteen standard
  // colours.
  for (uint8_t mode : {0, 1, 2, 3, 9, 13, 14, 16, 18}) {
    PaletteState p = default_palette(mode);
    for (int v = 0; v < 16; ++v)
      EXPECT_EQ(rgb(palette_colour(p, mode, uint8_t(v))), kStandard[v])
          << "mode " << int(mode) << " value " << v;
  }
}

TEST(Palette, TheDacKeepsEightBitColoursWithinThree) {
  // The DAC has 64 levels for 256 values, so the way back cannot be exact for every one.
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
  // The channels 1, 2 and 3 are all below one DAC step and become level 0, hence the black.
  ASSERT_TRUE(palette_set_entry(&p, 4, 21, {1, 2, 3}));
  EXPECT_EQ(rgb(palette_colour(p, 4, 2)), 0x000000u)
      << "value 2 goes through register 2 to DAC entry 21";
  EXPECT_EQ(rgb(palette_colour(p, 4, 3)), 0xFFFFFFu);

  PaletteState full = default_palette(19);
  // In this mode a value is its own DAC entry. 0xFC is already the top level, 63, and reads back
  // as 0xFF.
  ASSERT_TRUE(palette_set_entry(&full, 19, 200, {0x10, 0x20, 0xFC}));
  EXPECT_EQ(rgb(palette_colour(full, 19, 200)), 0x1020FFu);

  // Mode 9 has sixteen entries, 0 to 15, and a colour set there becomes the closest standard one,
  // so entry 16 is refused.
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
  // 0x12, 0x34 and 0x56 become levels 4, 13 and 21, which widen to 0x10, 0x35 and 0x55.
  EXPECT_EQ(image[0] << 16 | image[1] << 8 | image[2], 0x103555);
  bios_set_video_mode(13);
  // The same value 5 is drawn again, so the different colour can only come from the palette.
  ASSERT_TRUE(write_screen_pixels(pc.state(), values, 320, 200));
  ASSERT_TRUE(render_screen_rgb(pc.state(), &image, &width, &height));
  EXPECT_EQ(image[0] << 16 | image[1] << 8 | image[2], 0xAA00AA);
}

TEST(Palette, TextCellsShowThroughThePalette) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  // Byte 1 is the first cell's attribute, with the background in the high four bits. The image's
  // first pixel shows that background, value 1, and 0x40 comes back from level 16 as 0x41.
  pc.state().adapter.text_memory[1] = 0x1F;  // white on blue
  palette_set_entry(&pc.state().palette, 3, 1, {0x40, 0x40, 0x40});
  std::vector<uint8_t> image;
  int width = 0, height = 0;
  ASSERT_TRUE(render_screen_rgb(pc.state(), &image, &width, &height));
  EXPECT_EQ(image[0] << 16 | image[1] << 8 | image[2], 0x414141);
}

}  // namespace
