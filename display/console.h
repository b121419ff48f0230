// The console layer both programs talk to the user through: texts, the
// cursor clamped to the mode's text limits, number formatting, the help
// pager and the numeric error report. Its variables (error_code,
// error_shown, number_field, quiet_format, help_line_count) and the program
// switches that hold the few ways the two programs differ are members of
// display::state (display_data.h).
#ifndef DISPLAY_CONSOLE_H_
#define DISPLAY_CONSOLE_H_

#include <stdint.h>

namespace display {

// 'a'..'z' to upper case; every other character unchanged.
uint8_t to_upper_letter(uint8_t character);

// Writes the characters before the '$'.
void print_text(const char* text);
void put_char(uint8_t character);
// Waits for a key and takes it out of the buffer.
void read_key();
// True and the key word when a key waits (it stays in the buffer); false
// and 0xFFFF when none does.
bool peek_key(uint16_t* key);
// Places the cursor of page 0, clamped to the text limits of the geometry
// and then to max_cursor_pos.
void set_cursor(uint16_t position);
// Fills number_field right-aligned with the sign just before the first
// digit, then (unless quiet_format is 'y') writes it and one blank.
void format_number(int16_t value);
// Writes one help line, blanks to the end of its screen row, and answers
// the start of the next line.
const char* print_help_line(const char* line);
// Blanks rows 0..max_text_row, columns 0..max_text_col.
void clear_text_window();
// help_page_lines lines of help_text from the top of the screen, then one
// key.
void show_help();
// error_code at error_pos, then one key; sets error_shown.
void report_error();

}  // namespace display

#endif  // DISPLAY_CONSOLE_H_
