// Console services: DOS text output, BIOS keys and cursor, the number
// field, the help pager and the numeric error report. The program switches
// in display::state hold the few differences between the two programs.
#include "display/console.h"

#include "display/display_data.h"
#include "platform/bios_video.h"
#include "platform/dos_console.h"
#include "platform/keyboard.h"

namespace display {

uint8_t to_upper_letter(uint8_t character) {
  if (character >= 'a' && character <= 'z') return character - 0x20;
  return character;
}

void print_text(const char* text) { dos_display_string(text); }

void put_char(uint8_t character) { dos_direct_console_output(character); }

void read_key() { bios_wait_key(); }

bool peek_key(uint16_t* key) {
  if (bios_test_key(key)) return true;
  *key = 0xFFFF;
  return false;
}

void set_cursor(uint16_t position) {
  uint8_t row = position >> 8;
  uint8_t column = position & 0xFF;
  const DisplayGeometry& g = state.display_geometry;
  const uint8_t last_row = g.max_text_row & 0xFF;
  const uint8_t last_column = g.max_text_col & 0xFF;
  if (row > last_row) row = last_row;
  if (column > last_column) column = last_column;
  position = static_cast<uint16_t>(row << 8 | column);
  if (position > g.max_cursor_pos) position = g.max_cursor_pos;
  bios_set_cursor_position(0, position);
}

void format_number(int16_t value) {
  char* const number_field = state.number_field;
  char sign = ' ';
  uint16_t rest = static_cast<uint16_t>(value);
  if (value < 0) {
    sign = '-';
    rest = static_cast<uint16_t>(0 - rest);
  }
  static const uint16_t powers[4] = {10000, 1000, 100, 10};
  for (int place = 0; place < 4; ++place) {
    char digit = '0';
    while (rest >= powers[place]) {
      rest -= powers[place];
      ++digit;
    }
    number_field[place + 1] = digit;
  }
  number_field[5] = static_cast<char>('0' + rest);
  number_field[0] = ' ';
  int first = 1;
  while (first < 5 && number_field[first] == '0') number_field[first++] = ' ';
  number_field[first - 1] = sign;
  if (state.quiet_format == 'y') return;
  print_text(number_field);
  put_char(' ');
}

const char* print_help_line(const char* line) {
  print_text(line);
  // A column is one byte, so 255 blanks always reach the next row; the
  // bound keeps the loop finite when page 0 is not the page written on.
  for (int blanks = 0; blanks < 255; ++blanks) {
    uint16_t position, shape;
    bios_read_cursor(0, &position, &shape);
    if ((position & 0xFF) == 0) break;
    put_char(' ');
  }
  while (*line != '$') ++line;
  return line + 1;
}

void clear_text_window() {
  const DisplayGeometry& g = state.display_geometry;
  const uint16_t lower_right = static_cast<uint16_t>(
      (g.max_text_row & 0xFF) << 8 | (g.max_text_col & 0xFF));
  bios_scroll_window_up(0, 7, 0x0000, lower_right);
}

void show_help() {
  if (state.help_clears_window == 'y') clear_text_window();
  set_cursor(0x0000);
  const char* line = state.help_text;
  for (state.help_line_count = state.help_page_lines;
       state.help_line_count != 0; --state.help_line_count)
    line = print_help_line(line);
  read_key();
}

void report_error() {
  state.error_shown = 'y';
  set_cursor(state.display_geometry.error_pos);
  format_number(static_cast<int16_t>(state.error_code));
  read_key();
}

}  // namespace display
