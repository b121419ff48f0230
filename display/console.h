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

// Program switches.
extern const char* help_text;          // first '$'-ended help line
extern uint16_t help_page_lines;       // lines of the help page (23 or 24)
extern uint8_t help_clears_window;     // 'y': clear_text_window first

// 'a'..'z' to upper case; every other character unchanged.
uint8_t to_upper_letter(uint8_t character);

void print_text(const char* text);
void put_char(uint8_t character);
void read_key();
// True and the key word when a key waits; false and 0xFFFF when none does.
bool peek_key(uint16_t* key);
void set_cursor(uint16_t position);
void format_number(int16_t value);
const char* print_help_line(const char* line);
void clear_text_window();
void show_help();
void report_error();

#endif  // DISPLAY_CONSOLE_H_
