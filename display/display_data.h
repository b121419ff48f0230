// The display library's program-wide variables, in one record. Each
// program has its own instance of all library state, and every run starts
// by building the record afresh, with the program's switches set, in one
// statement (in_place.h):
//
//   new (&display::state, display::in_place)
//       display::DisplayData{.help_text = help, .help_page_lines = 24, ...};
//
// so that a program can run again in the same process (the tests, the
// fuzzers) and a new variable cannot miss its reset. The load values are
// constant initialisers: nothing runs before the program's entry.
#ifndef DISPLAY_DISPLAY_DATA_H_
#define DISPLAY_DISPLAY_DATA_H_

#include <stdint.h>

#include "display/modes.h"
#include "display/screen_state.h"

namespace display {

struct DisplayData {
  // Program switches: the few ways the two programs differ.
  const char* help_text = "$";        // first '$'-ended help line
  uint16_t help_page_lines = 0;       // lines of the help page (23 or 24)
  uint8_t help_clears_window = 'n';   // 'y': show_help clears the text window
  uint8_t restore_checks_mode = 'y';  // 'y': restore sets a changed mode again

  // Console and error reports (console.h).
  uint16_t error_code = 0;    // 0 at load; never set back
  uint8_t error_shown = 'n';  // 'y' after report_error
  char number_field[7] = {' ', ' ', ' ', ' ', ' ', ' ', '$'};
  uint8_t quiet_format = 'n';  // 'y': format_number only fills the field
  uint16_t help_line_count = 0;

  // The mode in force (modes.h): mode 4 until the first set-up.
  DisplayGeometry display_geometry = kLoadGeometry;
  uint16_t gc_port = 0x3CE;
  uint16_t video_segment = 0xB800;
  uint8_t planar = 'n';  // 'y' or 'n'
  uint16_t plane_count = 1;
  const ModeEntry* current_entry = nullptr;
  uint16_t scanline_table[scanline_capacity] = {};

  // Option values (option_values.h): 'y' once a value was missing or
  // rejected; nothing but scan_number writes 'n'.
  uint8_t number_missing = 'n';

  // The video state captured at start-up (screen_state.h).
  ScreenState screen_state = {};
  uint8_t current_mode = 0;  // the mode as captured
};

extern constinit DisplayData state;

}  // namespace display

#endif  // DISPLAY_DISPLAY_DATA_H_
