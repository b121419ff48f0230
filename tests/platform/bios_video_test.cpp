// The BIOS video service and teletype: cursors per page, the active page,
// the mode report, scrolling in text and graphics modes, and where the
// teletype puts characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/dos_console.h"
#include "platform/host/video/screen_image.h"
#include "platform/video_adapter.h"
#include "tests/support/memory_machine.h"

namespace {

// Each test builds a fresh MemoryMachine before its first BIOS call, since the services take no
// machine argument, then sets a mode, acts and reads the result back. Text results are read
// straight from segment B800h, where a cell is two bytes, character first and attribute second.
// Graphics results go through read_screen_pixels and write_screen_pixels as one value per pixel at
// y * width + x, so those tests do not depend on how a mode lays out its memory. The teletype is
// driven through dos_display_string, whose text ends at '$'.
uint8_t text_char(int row, int column, int columns = 80) {
  return video_read(0xB800,
                    static_cast<uint16_t>((row * columns + column) * 2));
}
uint8_t text_attribute(int row, int column, int columns = 80) {
  return video_read(0xB800,
                    static_cast<uint16_t>((row * columns + column) * 2 + 1));
}
// Has no column parameter, unlike the two readers: it assumes 80-column rows on page 0. Row 24,
// column 79 goes to offsets 3998 and 3999.
void put_text(int row, int column, uint8_t character, uint8_t attribute) {
  video_write(0xB800, static_cast<uint16_t>((row * 80 + column) * 2),
              character);
  video_write(0xB800, static_cast<uint16_t>((row * 80 + column) * 2 + 1),
              attribute);
}
// The row is in the high byte and the column in the low byte, so 0x1801 is row 24, column 1. The
// shape is read only because the call returns both.
uint16_t cursor(uint8_t page = 0) {
  uint16_t position, shape;
  bios_read_cursor(page, &position, &shape);
  return position;
}

TEST(BiosVideo, EachPageKeepsItsCursorAndTheShapeIsShared) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  // Page 3 gets row 3, column 13, which is 0x030D. All eight are set before any is read back, so
  // one shared cursor would show page 7's 0x0711 everywhere.
  for (uint8_t page = 0; page < 8; ++page)
    bios_set_cursor_position(page,
                             static_cast<uint16_t>(page << 8 | (page + 10)));
  bios_set_cursor_shape(0x000D);
  for (uint8_t page = 0; page < 8; ++page) {
    uint16_t position, shape;
    bios_read_cursor(page, &position, &shape);
    EXPECT_EQ(position, page << 8 | (page + 10));
    EXPECT_EQ(shape, 0x000D);
  }
}

TEST(BiosVideo, ReportsModeColumnsAndActivePage) {
  struct Case {
    uint8_t mode, columns;
  };
  const Case cases[] = {{0, 40},  {1, 40},  {2, 80},  {3, 80},
                        {4, 40},  {5, 40},  {6, 80},  {7, 80},
                        {9, 40},  {10, 80}, {13, 40}, {14, 80},
                        {16, 80}, {17, 80}, {18, 80}, {19, 40}};
  for (const Case& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(c.mode);
    // Leaves page 0 first, so that the page 0 seen after the second mode set is a reset and not
    // just the starting value.
    bios_select_display_page(2);
    uint8_t mode, columns, page;
    bios_get_video_mode(&mode, &columns, &page);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(columns, c.columns) << "mode " << int(c.mode);
    EXPECT_EQ(page, 2);
    bios_set_video_mode(c.mode);
    bios_get_video_mode(&mode, &columns, &page);
    EXPECT_EQ(page, 0) << "a mode set goes back to page 0";
  }
}

TEST(BiosVideo, AnUnknownModeChangesNothing) {
  MemoryMachine pc;
  bios_set_video_mode(4);
  video_write(0xB800, 0, 0xAA);
  // Mode 4 also displays from B800h, so the AAh byte shows that the refused call neither switches
  // the mode nor clears the screen.
  bios_set_video_mode(8);
  EXPECT_EQ(pc.state().video.mode, 4);
  EXPECT_EQ(video_read(0xB800, 0), 0xAA);
}

TEST(BiosVideo, TextScrollMovesCellsUpAndFillsTheBottom) {
  struct Case {
    uint8_t lines;
    int first_moved_from;
  };
  // The window is five rows high. Scrolling by 1 brings row 3 to row 2, and by 2 brings row 4
  // there. A count of 0, or one above the height such as 9, blanks the whole window, which -1
  // marks.
  const Case cases[] = {{1, 3}, {2, 4}, {0, -1}, {9, -1}};
  for (const Case& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(3);
    // Every row holds its own letter, 'A' for row 0 to 'Y' for row 24, so a letter read later
    // tells which row it came from. The attribute differs from the fill's 0x4F for the same
    // reason.
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        put_text(row, column, static_cast<uint8_t>('A' + row), 0x1E);
    // Window rows 2..6, columns 10..20.
    bios_scroll_window_up(c.lines, 0x4F, 0x020A, 0x0614);
    EXPECT_EQ(text_char(1, 10), 'B') << "above the window";
    EXPECT_EQ(text_char(2, 9), 'C') << "left of the window";
    EXPECT_EQ(text_char(2, 21), 'C') << "right of the window";
    EXPECT_EQ(text_char(7, 15), 'H') << "below the window";
    if (c.first_moved_from < 0) {
      for (int row = 2; row <= 6; ++row) {
        EXPECT_EQ(text_char(row, 15), ' ');
        EXPECT_EQ(text_attribute(row, 15), 0x4F);
      }
    } else {
      EXPECT_EQ(text_char(2, 15), 'A' + c.first_moved_from);
      EXPECT_EQ(text_attribute(2, 15), 0x1E);
      EXPECT_EQ(text_char(6, 15), ' ');
      EXPECT_EQ(text_attribute(6, 15), 0x4F);
      // 'G' is row 6, so it ends up in row 5 or row 4. Column 20 is the window's last, which shows
      // that the right edge is included.
      EXPECT_EQ(text_char(6 - c.lines, 20), 'G') << "row 6 moved up";
    }
  }
}

TEST(BiosVideo, ScrollIsClippedToTheScreen) {
  MemoryMachine pc;
  bios_set_video_mode(1);
  // The lower right corner asks for row 255, column 255, and a count of 0 fills everything. Only
  // the 25 rows of 40 columns may change; a fill that ran on would reach page 1, whose first
  // attribute must still be 07h.
  bios_scroll_window_up(0, 0x70, 0x0000, 0xFFFF);
  for (int row : {0, 24})
    for (int column : {0, 39}) {
      EXPECT_EQ(text_attribute(row, column, 40), 0x70);
    }
  // The 40-column page 0 ends at 2000 bytes; page 1 starts at 800h.
  EXPECT_EQ(video_read(0xB800, 0x800 + 1), 0x07);
}

TEST(BiosVideo, GraphicsScrollMovesPixelRowsOfTheCellHeight) {
  struct Case {
    uint8_t mode;
    int cell;
  };
  for (const Case& c : {Case{4, 8}, Case{16, 14}, Case{18, 16}, Case{19, 8}}) {
    MemoryMachine pc;
    bios_set_video_mode(c.mode);
    int width, height;
    std::vector<uint8_t> values;
    ASSERT_TRUE(read_screen_pixels(pc.state(), &values, &width, &height));
    // Paints each text row in one value, 1 for even rows and 2 for odd ones, so a shift by one row
    // swaps them. The fill value 3 occurs nowhere before the scroll, and all three values fit the
    // two bits of a mode 4 pixel.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        values[y * width + x] = (y / c.cell) % 2 + 1;
    ASSERT_TRUE(write_screen_pixels(pc.state(), values, width, height));
    // Whole width, text rows 1 to 3, one line up, filled with background 3.
    bios_scroll_window_up(1, 0x30, 0x0100, 0x03FF);
    std::vector<uint8_t> after;
    ASSERT_TRUE(read_screen_pixels(pc.state(), &after, &width, &height));
    auto at = [&](int x, int y) { return after[y * width + x]; };
    EXPECT_EQ(at(5, 0), 1) << "row 0 untouched, mode " << int(c.mode);
    EXPECT_EQ(at(5, c.cell), 1) << "row 1 took row 2's pixels";
    // Looks at the last pixel line of the row and at the screen's right edge, so a scroll that
    // moved too few lines or columns would show here.
    EXPECT_EQ(at(width - 1, 2 * c.cell + c.cell - 1), 2)
        << "row 2 took row 3's";
    EXPECT_EQ(at(5, 3 * c.cell), 3) << "row 3 filled";
    EXPECT_EQ(at(0, 4 * c.cell), 1) << "row 4 untouched";
  }
}

TEST(Teletype, TextModeWritesWrapsAndScrolls) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  // This is the only cell with attribute 2Ah. After 'Y' fills column 79 the cursor wraps to column
  // 0 below the last row, the screen scrolls, and the new row takes its attribute from this cell
  // before 'Z' is written.
  put_text(24, 0, ' ', 0x2A);
  bios_set_cursor_position(0, 0x184E);  // row 24, column 78
  dos_display_string("XYZ$");
  EXPECT_EQ(cursor(), 0x1801);
  EXPECT_EQ(text_char(23, 78), 'X') << "scrolled up one row";
  EXPECT_EQ(text_char(23, 79), 'Y');
  EXPECT_EQ(text_char(24, 0), 'Z');
  EXPECT_EQ(text_attribute(24, 5), 0x2A)
      << "new row takes the cursor cell's attribute";
}

TEST(Teletype, ControlCharactersMoveTheCursor) {
  struct Case {
    const char* text;
    uint16_t cursor;
  };
  // All start at row 5, column 0. A line feed keeps the column, so "AB\n" ends at row 6, column 2;
  // a backspace stops at column 0, and a bell moves nothing.
  const Case cases[] = {
      {"AB\r$", 0x0500}, {"AB\n$", 0x0602}, {"AB\b$", 0x0501},
      {"\b\b$", 0x0500}, {"A\a$", 0x0501},
  };
  for (const Case& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(3);
    bios_set_cursor_position(0, 0x0500);
    dos_display_string(c.text);
    EXPECT_EQ(cursor(), c.cursor) << c.text;
  }
}

TEST(Teletype, WritesOnPageZeroWhateverPageIsActive) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  // Offset 0 of B800h belongs to page 0, so the character and the two cursors together show that
  // page 1 is left alone.
  bios_select_display_page(1);
  dos_display_string("Q$");
  EXPECT_EQ(text_char(0, 0), 'Q');
  EXPECT_EQ(cursor(0), 0x0001);
  EXPECT_EQ(cursor(1), 0x0000);
}

TEST(Teletype, GraphicsModesDrawGlyphsInTheBrightestValue) {
  struct Case {
    uint8_t mode;
    int cell;
    uint8_t colour;
  };
  // The expected colour is the highest value a pixel can hold: 1 with two colours, 3 with four and
  // 15 with sixteen.
  const Case cases[] = {{4, 8, 3},    {6, 8, 1},   {10, 8, 3}, {13, 8, 15},
                        {16, 14, 15}, {17, 16, 1}, {19, 8, 15}};
  for (const Case& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(c.mode);
    int width, height;
    std::vector<uint8_t> values;
    ASSERT_TRUE(read_screen_pixels(pc.state(), &values, &width, &height));
    std::fill(values.begin(), values.end(), 1);
    ASSERT_TRUE(write_screen_pixels(pc.state(), values, width, height));
    // Row 1, column 2 covers x from 16 to 23 and y from one cell height up to, but not including,
    // two.
    bios_set_cursor_position(0, 0x0102);
    dos_display_string("H$");
    std::vector<uint8_t> after;
    ASSERT_TRUE(read_screen_pixels(pc.state(), &after, &width, &height));
    int lit = 0, cleared = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool in_cell = x >= 16 && x < 24 && y >= c.cell && y < 2 * c.cell;
        uint8_t v = after[y * width + x];
        if (!in_cell) {
          // ASSERT ends the test at the first stray pixel instead of reporting thousands of them.
          ASSERT_EQ(v, 1) << "outside the cell, mode " << int(c.mode);
          continue;
        }
        lit += v == c.colour;
        cleared += v == 0;
      }
    EXPECT_GT(lit, 10) << "mode " << int(c.mode);
    // Pixels of the cell that are not part of the glyph become 0 rather than keeping the 1 painted
    // before. In mode 4 the two counts must add up to 64, and a leftover 1 would be in neither.
    EXPECT_EQ(lit + cleared, 8 * c.cell) << "the cell is replaced";
    EXPECT_EQ(cursor(), 0x0103);
  }
}

}  // namespace
