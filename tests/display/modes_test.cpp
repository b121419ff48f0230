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

// The text window a geometry gives the console.
struct TextLimits {
  // max_cursor_pos and error_pos hold the row in the high byte and the column in the low byte,
  // while the other two are plain numbers counted from 0.
  uint16_t max_text_row, max_text_col, max_cursor_pos, error_pos;
};

// 0x1826 is row 24, column 38, one cell before the bottom right corner. 0x1700 is the start of row
// 23, the last row but one.
constexpr TextLimits k25Rows40Columns = {.max_text_row = 24,
                                         .max_text_col = 39,
                                         .max_cursor_pos = 0x1826,
                                         .error_pos = 0x1700};
constexpr TextLimits k25Rows80Columns = {.max_text_row = 24,
                                         .max_text_col = 79,
                                         .max_cursor_pos = 0x184E,
                                         .error_pos = 0x1700};
// With 30 rows both positions move down by five: 0x1D4E is row 29, column 78, and 0x1C00 is the
// start of row 28.
constexpr TextLimits k30Rows80Columns = {.max_text_row = 29,
                                         .max_text_col = 79,
                                         .max_cursor_pos = 0x1D4E,
                                         .error_pos = 0x1C00};

// How the pixels of a mode lie in video memory.
struct Packing {
  uint8_t planar;
  // The byte that holds pixel x is x >> x_byte_shift, and its place in that byte is x &
  // pixel_index_mask. In kTwoBits, x = 13 gives byte 3, place 1. bpp_shift is the power of two of
  // the bits a pixel takes in one byte, so the two shifts add up to 3 in each packing below.
  uint16_t plane_count, x_byte_shift, pixel_index_mask, bpp_shift;
  uint8_t pixel_value_mask;
};

// clang-format off
constexpr Packing kOneBit = {.planar = 'n', .plane_count = 1,
                             .x_byte_shift = 3, .pixel_index_mask = 7,
                             .bpp_shift = 0, .pixel_value_mask = 0x01};
constexpr Packing kTwoBits = {.planar = 'n', .plane_count = 1,
                              .x_byte_shift = 2, .pixel_index_mask = 3,
                              .bpp_shift = 1, .pixel_value_mask = 0x03};
constexpr Packing kFourBits = {.planar = 'n', .plane_count = 1,
                               .x_byte_shift = 1, .pixel_index_mask = 1,
                               .bpp_shift = 2, .pixel_value_mask = 0x0F};
constexpr Packing kEightBits = {.planar = 'n', .plane_count = 1,
                                .x_byte_shift = 0, .pixel_index_mask = 0,
                                .bpp_shift = 3, .pixel_value_mask = 0xFF};
// A byte holds eight pixels as in kOneBit, but each pixel has one bit in each of four planes. That
// is why the value mask is four bits wide while bpp_shift is 0.
constexpr Packing kFourPlanes = {.planar = 'y', .plane_count = 4,
                                 .x_byte_shift = 3, .pixel_index_mask = 7,
                                 .bpp_shift = 0, .pixel_value_mask = 0x0F};
// clang-format on

struct GeometryCase {
  uint8_t mode;
  // The last coordinates, not the sizes: 319 stands for 320 columns.
  uint16_t max_x, max_y;
  TextLimits text;
  uint16_t segment;
  Packing packing;
};

// clang-format off
const GeometryCase geometry_cases[] = {
    {.mode = 4, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xB800, .packing = kTwoBits},
    {.mode = 5, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xB800, .packing = kTwoBits},
    {.mode = 6, .max_x = 639, .max_y = 199, .text = k25Rows80Columns,
     .segment = 0xB800, .packing = kOneBit},
    {.mode = 9, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xB800, .packing = kFourBits},
    {.mode = 10, .max_x = 639, .max_y = 199, .text = k25Rows80Columns,
     .segment = 0xB800, .packing = kTwoBits},
    {.mode = 13, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xA000, .packing = kFourPlanes},
    {.mode = 14, .max_x = 639, .max_y = 199, .text = k25Rows80Columns,
     .segment = 0xA000, .packing = kFourBits},
    {.mode = 16, .max_x = 639, .max_y = 349, .text = k25Rows80Columns,
     .segment = 0xA000, .packing = kFourPlanes},
    {.mode = 17, .max_x = 639, .max_y = 479, .text = k30Rows80Columns,
     .segment = 0xA000, .packing = kOneBit},
    {.mode = 18, .max_x = 639, .max_y = 479, .text = k30Rows80Columns,
     .segment = 0xA000, .packing = kFourPlanes},
    {.mode = 19, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xA000, .packing = kEightBits},
    // Modes without a row get the geometry of mode 4.
    {.mode = 3, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xB800, .packing = kTwoBits},
    {.mode = 7, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xB800, .packing = kTwoBits},
    {.mode = 0xE7, .max_x = 319, .max_y = 199, .text = k25Rows40Columns,
     .segment = 0xB800, .packing = kTwoBits},
};
// clang-format on

TEST(ModesTest, GeometryOfEveryMode) {
  for (const GeometryCase& c : geometry_cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
    // Clears what the previous case set, so a field that setup_display fails to write can't pass
    // with a value left from there.
    display::state = {};
    setup_display(c.mode);
    const display::DisplayData& d = display::state;
    const DisplayGeometry& g = d.display_geometry;
    EXPECT_EQ(g.max_x, c.max_x);
    EXPECT_EQ(g.max_y, c.max_y);
    EXPECT_EQ(g.max_text_row, c.text.max_text_row);
    EXPECT_EQ(g.max_text_col, c.text.max_text_col);
    EXPECT_EQ(g.max_cursor_pos, c.text.max_cursor_pos);
    EXPECT_EQ(g.error_pos, c.text.error_pos);
    EXPECT_EQ(d.video_segment, c.segment);
    const Packing& p = c.packing;
    EXPECT_EQ(d.planar, p.planar);
    EXPECT_EQ(d.plane_count, p.plane_count);
    EXPECT_EQ(g.x_byte_shift, p.x_byte_shift);
    EXPECT_EQ(g.pixel_index_mask, p.pixel_index_mask);
    EXPECT_EQ(g.bpp_shift, p.bpp_shift);
    // Both shifts share one word, x_byte_shift in the low byte and bpp_shift in the high byte. Two
    // bits per pixel give 2 | 1 << 8, which is 0x0102.
    EXPECT_EQ(g.sample_shifts, p.x_byte_shift | p.bpp_shift << 8);
    EXPECT_EQ(g.pixel_value_mask, p.pixel_value_mask);
    // Ties the shift to the pixel count: a shift of 2 must go with 4 pixels per byte.
    EXPECT_EQ(1u << g.x_byte_shift, g.pixels_per_byte);
    // The port is the same in all cases, also for modes that are not planar.
    EXPECT_EQ(d.gc_port, 0x3CE);
  }
}

TEST(ModesTest, CheckModeOffersModeFourForUnlistedModes) {
  const struct {
    uint8_t mode;
    bool listed;
  } cases[] = {{4, true},  {19, true}, {13, true},  {3, false},
               {7, false}, {0, false}, {20, false}, {255, false}};
  for (const auto& c : cases) {
    // A start value that is no mode in the cases, so a check_mode that leaves the output unwritten
    // fails.
    uint8_t to_use = 0xAA;
    EXPECT_EQ(check_mode(c.mode, &to_use), c.listed) << int(c.mode);
    EXPECT_EQ(to_use, c.listed ? c.mode : 4) << int(c.mode);
    // check_mode also selects the table row, even when it returns false; current_entry then points
    // at the row of mode 4.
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

// clang-format off
const LayoutCase layout_cases[] = {
    {.mode = 4, .banks = 2, .bank_distance = 0x2000,
     .stride = 80, .entries_written = 200},
    {.mode = 5, .banks = 2, .bank_distance = 0x2000,
     .stride = 80, .entries_written = 200},
    {.mode = 6, .banks = 2, .bank_distance = 0x2000,
     .stride = 80, .entries_written = 200},
    {.mode = 9, .banks = 4, .bank_distance = 0x2000,
     .stride = 160, .entries_written = 200},
    {.mode = 10, .banks = 4, .bank_distance = 0x2000,
     .stride = 160, .entries_written = 200},
    {.mode = 13, .banks = 1, .bank_distance = 0,
     .stride = 40, .entries_written = 200},
    {.mode = 14, .banks = 2, .bank_distance = 0x8000,
     .stride = 320, .entries_written = 400},
    {.mode = 16, .banks = 1, .bank_distance = 0,
     .stride = 80, .entries_written = 350},
    {.mode = 17, .banks = 1, .bank_distance = 0,
     .stride = 80, .entries_written = 480},
    {.mode = 18, .banks = 1, .bank_distance = 0,
     .stride = 80, .entries_written = 480},
    {.mode = 19, .banks = 1, .bank_distance = 0,
     .stride = 320, .entries_written = 200},
};
// clang-format on

TEST(ModesTest, ScanlineTableOfEveryMode) {
  for (const LayoutCase& c : layout_cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
    // Set up the tallest layout first: no entry of it may survive.
    setup_display(17);
    // Mode 14 fills 400 entries by another rule, so a case with 200 rows is checked against
    // leftovers of a second pattern too.
    setup_display(14);
    setup_display(c.mode);
    // Goes through the whole table, not just the rows in use, because the entries after the last
    // written one must be 0.
    for (uint16_t r = 0; r < scanline_capacity; ++r) {
      // The cast keeps the low 16 bits, as the table does. Row 399 of mode 14 gives 199 * 320 +
      // 0x8000 = 96448, which wraps to 0x78C0.
      const uint16_t expected = r < c.entries_written
                                    ? uint16_t((r / c.banks) * c.stride +
                                               (r % c.banks) * c.bank_distance)
                                    : 0;
      ASSERT_EQ(display::state.scanline_table[r], expected) << "row " << r;
    }
  }
}

TEST(ModesTest, ScanlineEntriesGivenAsExamples) {
  // Fixed results that do not depend on the formula of the previous test. They include the first
  // entries after the used part, such as row 400 of mode 14 and row 480 of mode 18, which must be
  // 0.
  const struct {
    uint8_t mode;
    uint16_t row, offset;
  } cases[] = {{4, 1, 0x2000}, {4, 4, 0x00A0},    {9, 3, 0x6000},
               {9, 4, 0x00A0}, {14, 399, 0x78C0}, {14, 400, 0},
               {14, 401, 0},   {19, 4, 1280},     {18, 479, 479 * 80},
               {18, 480, 0},   {13, 3, 120},      {6, 199, 0x2000 + 99 * 80}};
  for (const auto& c : cases) {
    setup_display(c.mode);
    EXPECT_EQ(display::state.scanline_table[c.row], c.offset)
        << "mode " << int(c.mode) << " row " << c.row;
  }
}

TEST(ModesTest, LoadValuesDescribeModeFour) {
  // Fills the state with values unlike the load values first, so the checks below show that the
  // assignment brings them back.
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
  // The load values cover the geometry but not the rows: the table stays 0 until setup_display
  // fills it.
  for (uint16_t r = 0; r < scanline_capacity; ++r)
    ASSERT_EQ(d.scanline_table[r], 0) << r;
  // The load geometry is the set-up of the first row, mode 4.
  const DisplayGeometry load = g;
  // g refers into display::state and changes with this call. The copy taken before it keeps the
  // load values; without it the comparison would be of one object with itself.
  setup_display(4);
  EXPECT_EQ(0, memcmp(&load, &g, sizeof load));
}

TEST(ModesTest, EveryRowKeepsWithinTheScanlineTable) {
  // The table has no count; a row with mode 999 ends it.
  for (const ModeEntry* row = mode_table; row->mode != 999; ++row) {
    const unsigned rows = row->max_y + 1u;
    // Layout 9 needs two entries for each row, so 200 rows take 400. Layout 3 works in groups of
    // four and rounds up: 200 stays 200, while 350 would need 352. The others need one entry for
    // each row.
    const unsigned needed = row->row_layout == 9   ? 2 * rows
                            : row->row_layout == 3 ? (rows + 3) / 4 * 4
                                                   : rows;
    EXPECT_LE(needed, scanline_capacity) << row->mode;
  }
}

}  // namespace
