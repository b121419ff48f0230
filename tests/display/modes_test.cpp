// The mode table as set up: geometry, packing fields and the scan-line
// table of every mode, the fallback for unlisted modes, and the load
// values the console works with before any set-up.
#include "display/modes.h"

#include <string.h>

#include <gtest/gtest.h>

#include "display/display_data.h"

namespace {

using display::check_mode;
using display::DisplayGeometry;
using display::mode_table;
using display::ModeEntry;
using display::scanline_capacity;
using display::setup_display;

struct GeometryCase {
  uint8_t mode;
  uint16_t max_x, max_y, max_text_row, max_text_col;
  uint16_t max_cursor_pos, error_pos, segment;
  uint8_t planar;
  uint16_t plane_count, x_byte_shift, pixel_index_mask, bpp_shift;
  uint8_t pixel_value_mask;
};

const GeometryCase geometry_cases[] = {
    {4, 319, 199, 24, 39, 0x1826, 0x1700, 0xB800, 'n', 1, 2, 3, 1, 0x03},
    {5, 319, 199, 24, 39, 0x1826, 0x1700, 0xB800, 'n', 1, 2, 3, 1, 0x03},
    {6, 639, 199, 24, 79, 0x184E, 0x1700, 0xB800, 'n', 1, 3, 7, 0, 0x01},
    {9, 319, 199, 24, 39, 0x1826, 0x1700, 0xB800, 'n', 1, 1, 1, 2, 0x0F},
    {10, 639, 199, 24, 79, 0x184E, 0x1700, 0xB800, 'n', 1, 2, 3, 1, 0x03},
    {13, 319, 199, 24, 39, 0x1826, 0x1700, 0xA000, 'y', 4, 3, 7, 0, 0x0F},
    {14, 639, 199, 24, 79, 0x184E, 0x1700, 0xA000, 'n', 1, 1, 1, 2, 0x0F},
    {16, 639, 349, 24, 79, 0x184E, 0x1700, 0xA000, 'y', 4, 3, 7, 0, 0x0F},
    {17, 639, 479, 29, 79, 0x1D4E, 0x1C00, 0xA000, 'n', 1, 3, 7, 0, 0x01},
    {18, 639, 479, 29, 79, 0x1D4E, 0x1C00, 0xA000, 'y', 4, 3, 7, 0, 0x0F},
    {19, 319, 199, 24, 39, 0x1826, 0x1700, 0xA000, 'n', 1, 0, 0, 3, 0xFF},
    // Modes without a row get the geometry of mode 4.
    {3, 319, 199, 24, 39, 0x1826, 0x1700, 0xB800, 'n', 1, 2, 3, 1, 0x03},
    {7, 319, 199, 24, 39, 0x1826, 0x1700, 0xB800, 'n', 1, 2, 3, 1, 0x03},
    {0xE7, 319, 199, 24, 39, 0x1826, 0x1700, 0xB800, 'n', 1, 2, 3, 1, 0x03},
};

TEST(ModesTest, GeometryOfEveryMode) {
  for (const GeometryCase& c : geometry_cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
    display::state = {};
    setup_display(c.mode);
    const display::DisplayData& d = display::state;
    const DisplayGeometry& g = d.display_geometry;
    EXPECT_EQ(g.max_x, c.max_x);
    EXPECT_EQ(g.max_y, c.max_y);
    EXPECT_EQ(g.max_text_row, c.max_text_row);
    EXPECT_EQ(g.max_text_col, c.max_text_col);
    EXPECT_EQ(g.max_cursor_pos, c.max_cursor_pos);
    EXPECT_EQ(g.error_pos, c.error_pos);
    EXPECT_EQ(d.video_segment, c.segment);
    EXPECT_EQ(d.planar, c.planar);
    EXPECT_EQ(d.plane_count, c.plane_count);
    EXPECT_EQ(g.x_byte_shift, c.x_byte_shift);
    EXPECT_EQ(g.pixel_index_mask, c.pixel_index_mask);
    EXPECT_EQ(g.bpp_shift, c.bpp_shift);
    EXPECT_EQ(g.sample_shifts, c.x_byte_shift | c.bpp_shift << 8);
    EXPECT_EQ(g.pixel_value_mask, c.pixel_value_mask);
    EXPECT_EQ(1u << g.x_byte_shift, g.pixels_per_byte);
    EXPECT_EQ(d.gc_port, 0x3CE);
  }
}

TEST(ModesTest, CheckModeOffersModeFourForUnlistedModes) {
  const struct {
    uint8_t mode;
    bool listed;
  } cases[] = {{4, true},  {19, true}, {13, true}, {3, false},
               {7, false}, {0, false}, {20, false}, {255, false}};
  for (const auto& c : cases) {
    uint8_t to_use = 0xAA;
    EXPECT_EQ(check_mode(c.mode, &to_use), c.listed) << int(c.mode);
    EXPECT_EQ(to_use, c.listed ? c.mode : 4) << int(c.mode);
    EXPECT_EQ(display::state.current_entry->mode, c.listed ? c.mode : 4)
        << int(c.mode);
  }
}

// Where row r lies, from the description of each layout: the row's bank,
// the distance between banks, and the rows of one bank `stride` apart.
struct LayoutCase {
  uint8_t mode;
  uint16_t banks, bank_distance, stride, entries_written;
};

const LayoutCase layout_cases[] = {
    {4, 2, 0x2000, 80, 200},   {5, 2, 0x2000, 80, 200},
    {6, 2, 0x2000, 80, 200},   {9, 4, 0x2000, 160, 200},
    {10, 4, 0x2000, 160, 200}, {13, 1, 0, 40, 200},
    {14, 2, 0x8000, 320, 400}, {16, 1, 0, 80, 350},
    {17, 1, 0, 80, 480},       {18, 1, 0, 80, 480},
    {19, 1, 0, 320, 200},
};

TEST(ModesTest, ScanlineTableOfEveryMode) {
  for (const LayoutCase& c : layout_cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
    // Set up the tallest layout first: no entry of it may survive.
    setup_display(17);
    setup_display(14);
    setup_display(c.mode);
    for (uint16_t r = 0; r < scanline_capacity; ++r) {
      const uint16_t expected =
          r < c.entries_written
              ? uint16_t((r / c.banks) * c.stride + (r % c.banks) * c.bank_distance)
              : 0;
      ASSERT_EQ(display::state.scanline_table[r], expected) << "row " << r;
    }
  }
}

TEST(ModesTest, ScanlineEntriesGivenAsExamples) {
  const struct {
    uint8_t mode;
    uint16_t row, offset;
  } cases[] = {{4, 1, 0x2000},   {4, 4, 0x00A0},   {9, 3, 0x6000},
               {9, 4, 0x00A0},   {14, 399, 0x78C0}, {14, 400, 0},
               {14, 401, 0},     {19, 4, 1280},    {18, 479, 479 * 80},
               {18, 480, 0},     {13, 3, 120},     {6, 199, 0x2000 + 99 * 80}};
  for (const auto& c : cases) {
    setup_display(c.mode);
    EXPECT_EQ(display::state.scanline_table[c.row], c.offset)
        << "mode " << int(c.mode) << " row " << c.row;
  }
}

TEST(ModesTest, LoadValuesDescribeModeFour) {
  setup_display(18);
  display::state = {};
  const display::DisplayData& d = display::state;
  const DisplayGeometry& g = d.display_geometry;
  EXPECT_EQ(g.max_text_row, 24);
  EXPECT_EQ(g.max_text_col, 39);
  EXPECT_EQ(g.max_cursor_pos, 0x1826);
  EXPECT_EQ(g.error_pos, 0x1700);
  EXPECT_EQ(d.video_segment, 0xB800);
  EXPECT_EQ(g.sample_shifts, 0x0102);
  EXPECT_EQ(d.planar, 'n');
  for (uint16_t r = 0; r < scanline_capacity; ++r)
    ASSERT_EQ(d.scanline_table[r], 0) << r;
  // The load geometry is the set-up of the first row, mode 4.
  const DisplayGeometry load = g;
  setup_display(4);
  EXPECT_EQ(0, memcmp(&load, &g, sizeof load));
}

TEST(ModesTest, EveryRowKeepsWithinTheScanlineTable) {
  for (const ModeEntry* row = mode_table; row->mode != 999; ++row) {
    const unsigned rows = row->max_y + 1u;
    const unsigned needed = row->row_layout == 9   ? 2 * rows
                            : row->row_layout == 3 ? (rows + 3) / 4 * 4
                                                   : rows;
    EXPECT_LE(needed, scanline_capacity) << row->mode;
  }
}

}  // namespace
