// The console layer and the screen state on an in-memory machine: the
// cursor clamp, the blank filling of help lines, where error numbers land,
// and what the restore puts back.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "display/console.h"
#include "display/display_data.h"
#include "display/modes.h"
#include "display/screen_state.h"
#include "platform/bios_video.h"
#include "platform/host/machine/machine.h"
#include "platform/host/video/video_layout.h"
#include "tests/support/memory_machine.h"

namespace {

using display::format_number;
using display::print_help_line;
using display::report_error;
using display::restore_screen_state;
using display::save_screen_state;
using display::set_cursor;
using display::setup_display;
using display::show_help;

// Takes the cursor straight from the video state of the machine, so a check does not pass through
// the console code it tests. The high byte is the row and the low byte the column: 0x0300 is row
// 3, column 0.
uint16_t cursor_of_page(int page) {
  return machine->video.cursor_position[page];
}

// The characters of text row `row` of page 0.
std::string text_row(int row) {
  // The row width comes from the mode the machine is in, not from display::state. After mode 3 a
  // row has 80 characters even while the console works with a 40-column geometry.
  const VideoLayout* layout = video_layout(machine->video.mode);
  const uint8_t* cells = layout_text_page(*machine, *layout, 0);
  std::string text;
  // A cell takes two bytes, the character first, so the index is doubled to step over the
  // attribute byte.
  for (int c = 0; c < layout->columns; ++c)
    text += static_cast<char>(cells[(row * layout->columns + c) * 2]);
  return text;
}

// Overwrites the character bytes of page 0 and leaves the attributes alone. Tests fill with a mark
// so that a cell the console did not touch can be told from one it blanked.
void fill_screen_with(char character) {
  const VideoLayout* layout = video_layout(machine->video.mode);
  uint8_t* cells = layout_text_page(*machine, *layout, 0);
  for (int i = 0; i < layout->columns * layout->rows; ++i)
    cells[i * 2] = static_cast<uint8_t>(character);
}

TEST(SetCursorTest, ClampsToTheTextLimits) {
  MemoryMachine pc;
  // Row and column are limited separately, and the position just before the bottom right corner is
  // the last one allowed. With the load geometry 0xFFFF comes down to row 24, column 39, which is
  // 0x1827, and so ends at 0x1826. 0x1727 keeps column 39 because row 23 is not the last row.
  const struct {
    uint8_t mode;  // 0: the load geometry
    uint16_t asked, placed;
  } cases[] = {
      {0, 0x0000, 0x0000},  {0, 0x1726, 0x1726},  {0, 0x1727, 0x1727},
      {0, 0x1827, 0x1826},  {0, 0x1826, 0x1826},  {0, 0x1800, 0x1800},
      {0, 0x3000, 0x1800},  {0, 0x0550, 0x0527},  {0, 0xFFFF, 0x1826},
      {17, 0x1D4F, 0x1D4E}, {17, 0x1C4F, 0x1C4F}, {17, 0x2050, 0x1D4E},
      {6, 0x1A00, 0x1800},  {16, 0x1950, 0x184E},
  };
  for (const auto& c : cases) {
    // The machine is shared by the cases, so the limits of the previous mode must be dropped here.
    // A case with mode 0 then runs on the load values.
    display::state = {};
    if (c.mode) setup_display(c.mode);
    set_cursor(c.asked);
    EXPECT_EQ(cursor_of_page(0), c.placed)
        << "mode " << int(c.mode) << " asked " << std::hex << c.asked;
  }
}

TEST(HelpLineTest, BlanksFillTheRestOfTheRow) {
  const struct {
    uint8_t text_mode;
    const char* line;
  } cases[] = {
      {3, "SHORT LINE$"},                                // 80 columns
      {3, "0123456789012345678901234567890123456789$"},  // 40 blanks after
      {1, "SHORT LINE$"},                                // 40 columns
      {1, "0123456789012345678901234567890123456789$"},  // fills the row
      {1, "$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.text_mode) << " " << c.line);
    MemoryMachine pc;
    // The mode set decides how wide a row is; the geometry in display::state stays at its
    // 40-column load values in both modes.
    bios_set_video_mode(c.text_mode);
    display::state = {};
    fill_screen_with('#');
    bios_set_cursor_position(0, 0x0300);
    const char* next = print_help_line(c.line);
    // The expected text stops before the '$', which ends a line and is not printed.
    const std::string text(c.line, std::string(c.line).find('$'));
    // The returned pointer is one past the '$', where the next line of a help text starts.
    EXPECT_EQ(next, c.line + text.size() + 1);
    const std::string row = text_row(3);
    if (text.empty()) {
      // Nothing written leaves the cursor at column 0: no blanks either.
      EXPECT_EQ(cursor_of_page(0), 0x0300);
      EXPECT_EQ(row, std::string(row.size(), '#'));
    } else {
      // The blanks run to the edge of the real screen row: in mode 3 "SHORT LINE" is followed by
      // 70 of them. The cursor ends at the start of the next row.
      EXPECT_EQ(cursor_of_page(0), 0x0400);
      EXPECT_EQ(row, text + std::string(row.size() - text.size(), ' '));
    }
    // A text of exactly 40 characters in mode 1 has already moved the cursor on to row 4. This row
    // must not be blanked as well.
    EXPECT_EQ(text_row(4), std::string(row.size(), '#'));
  }
}

TEST(ReportErrorTest, NumberAtTheErrorPositionThenOneKey) {
  const struct {
    uint8_t mode;  // 0: the load geometry
    int16_t code;
    int row;
  } cases[] = {{0, 11, 23}, {0, 32767, 23}, {16, 885, 23}, {5, 3609, 23}};
  for (const auto& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(3);
    display::state = {};
    if (c.mode) setup_display(c.mode);
    fill_screen_with('#');
    // The low byte of a key word is its character, 0x61 for a and 0x62 for b.
    const uint16_t keys[] = {0x1E61, 0x3062};  // a, b typed ahead
    pc.buffer_keys(keys, 2);
    display::state.error_code = c.code;
    report_error();
    // Six places, the blank after the number and the closing zero fill these eight bytes exactly.
    char field[8];
    snprintf(field, sizeof field, "%6d ", c.code);
    // The '#' in the eighth column shows that writing stopped after the number and its blank.
    EXPECT_EQ(text_row(c.row).substr(0, 8), std::string(field) + "#");
    EXPECT_EQ(display::state.error_shown, 'y');
    EXPECT_EQ(display::state.error_code, c.code);
    // The report takes the oldest key, a, and leaves b in the buffer for whoever reads next.
    EXPECT_EQ(pc.state().keyboard.count, 1);
    EXPECT_EQ(pc.state().keyboard.keys[0], 0x3062);
  }
}

TEST(ShowHelpTest, WritesTheLinesFromTheTopAndTakesOneKey) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  static const char text[] = "ONE$TWO$THREE$NOT SHOWN$";
  // Three lines to a page, so the fourth text stays unprinted and row 3 keeps its marks while the
  // window is not cleared.
  display::state = {
      .help_text = text, .help_page_lines = 3, .help_clears_window = 'n'};
  fill_screen_with('#');
  const uint16_t keys[] = {0x1E61, 0x3062};
  pc.buffer_keys(keys, 2);
  show_help();
  EXPECT_EQ(text_row(0).substr(0, 5), "ONE  ");
  EXPECT_EQ(text_row(2).substr(0, 6), "THREE ");
  EXPECT_EQ(text_row(3).substr(0, 3), "###");
  EXPECT_EQ(cursor_of_page(0), 0x0300);
  // The second key has to be left over, since the next show_help takes it.
  EXPECT_EQ(pc.state().keyboard.count, 1);

  // The other program's page clears the text window of the geometry
  // first, here the load geometry's 25 rows of 40 columns.
  fill_screen_with('#');
  display::state.help_clears_window = 'y';
  show_help();
  // Row 3 is just below the help text and row 24 is the last of the window. The right half of the
  // 80-column screen lies outside the 40-column window and keeps its marks.
  for (int row : {3, 24})
    EXPECT_EQ(text_row(row), std::string(40, ' ') + std::string(40, '#'));
  EXPECT_EQ(pc.state().keyboard.count, 0);
}

TEST(QuietFormatTest, FillsTheFieldAndWritesNothing) {
  MemoryMachine pc;
  bios_set_video_mode(3);
  display::state = {};
  fill_screen_with('#');
  set_cursor(0x0500);
  display::state.quiet_format = 'y';
  format_number(-4321);
  display::state.quiet_format = 'n';
  // The field has no closing zero after its digits, so the length is given.
  EXPECT_EQ(std::string(display::state.number_field, 6), " -4321");
  EXPECT_EQ(text_row(5).substr(0, 8), "########");
  format_number(42);
  // The number starts in column 0, which also shows that the quiet call did not move the cursor
  // from row 5.
  EXPECT_EQ(text_row(5).substr(0, 8), "    42 #");
}

TEST(ScreenStateTest, RestorePutsBackPageShapeAndTheRowAbove) {
  const struct {
    uint8_t page;
    // The restored position is one row higher in the same column, except that row 0 stays: 0x0C1E
    // becomes 0x0B1E, but 0x001E remains 0x001E.
    uint16_t position, shape, restored;
  } cases[] = {
      {0, 0x0500, 0x0607, 0x0400}, {0, 0x0000, 0x0607, 0x0000},
      {0, 0x001E, 0x000D, 0x001E}, {0, 0x0C1E, 0x0007, 0x0B1E},
      {1, 0x0A05, 0x2000, 0x0905}, {7, 0x1800, 0x0E0F, 0x1700},
  };
  for (const auto& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(3);
    bios_select_display_page(c.page);
    bios_set_cursor_position(c.page, c.position);
    bios_set_cursor_shape(c.shape);
    display::state = {};
    save_screen_state();
    EXPECT_EQ(display::state.current_mode, 3);
    // Page, shape and position are all disturbed after the save, so a restore that skips one of
    // them is noticed.
    bios_select_display_page(0);
    bios_set_cursor_shape(0x0607);
    bios_set_cursor_position(c.page, 0x1010);
    restore_screen_state();
    EXPECT_EQ(pc.state().video.active_page, c.page);
    EXPECT_EQ(pc.state().video.cursor_shape, c.shape);
    EXPECT_EQ(cursor_of_page(c.page), c.restored) << std::hex << c.position;
  }
}

TEST(ScreenStateTest, TheModeIsSetAgainOnlyWhenChangedAndChecked) {
  // With the check on, an unchanged mode is left alone and a changed one is set back to 4. With
  // the check off, mode 6 stays.
  const struct {
    uint8_t checks;
    uint8_t mode_at_exit;
    bool screen_kept;  // the mark in video memory survives
    uint8_t mode_after;
  } cases[] = {{'y', 4, true, 4}, {'y', 6, false, 4}, {'n', 6, true, 6}};
  for (const auto& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(4);
    display::state = {.restore_checks_mode = c.checks};
    save_screen_state();
    bios_set_video_mode(c.mode_at_exit);
    // The mark must be written after the mode set above, which would clear it. It then survives
    // unless the restore sets a mode itself.
    pc.state().adapter.text_memory[0] = 0x55;
    restore_screen_state();
    EXPECT_EQ(pc.state().video.mode, c.mode_after);
    EXPECT_EQ(pc.state().adapter.text_memory[0] == 0x55, c.screen_kept);
  }
  // Returns the shared state to its load values for the tests that run after this one.
  display::state = {};
}

}  // namespace
