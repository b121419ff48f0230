// The console layer both programs talk to the user through: texts, the
// cursor clamped to the mode's text limits, number formatting, the help
// pager and the numeric error report. The few ways the two programs differ
// are the switches below, which each program sets once at start-up.
#ifndef DISPLAY_CONSOLE_H_
#define DISPLAY_CONSOLE_H_

#include <stdint.h>

extern uint16_t error_code;       // 0 at load; never set back
extern uint8_t error_shown;       // 'y' after report_error
extern char number_field[7];      // six characters and '$'
extern uint8_t quiet_format;      // 'y': format_number only fills the field
extern uint16_t help_line_count;

// Program switches, set by each program at start-up.
extern const char* help_text;          // first '$'-ended help line
extern uint16_t help_page_lines;       // lines of the help page (23 or 24)
extern uint8_t help_clears_window;     // 'y': clear_text_window first

// Puts error_code, error_shown, number_field, quiet_format and
// help_line_count back to their load values, for running a program again
// in one process. The program switches are left as they are.
void reset_console();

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

#endif  // DISPLAY_CONSOLE_H_
