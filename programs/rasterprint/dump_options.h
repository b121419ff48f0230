// The settings of one print and the command-line options that set them:
// ASPECT=, COLOR=, WINDOW= and PORT=, each known by its first letter, and
// the window cut to the screen and aligned to whole video-memory bytes.
// The settings and the scan position are in grafdump::state (dump_data.h).
#ifndef PROGRAMS_RASTERPRINT_DUMP_OPTIONS_H_
#define PROGRAMS_RASTERPRINT_DUMP_OPTIONS_H_

#include <stdint.h>

#include "programs/rasterprint/axis_scale.h"

namespace grafdump {

struct DumpSettings {
  int16_t x_low;  // window corners in screen pixels, inclusive
  int16_t y_low;
  int16_t x_high;
  int16_t y_high;
  uint16_t printer_number;  // BIOS printer 0..2
  int8_t color_select;    // c > 0: colour c; 0: not colour 0; -c: not colour c
  uint8_t flip_vertical;  // 'y': rows from the bottom of the window up
  uint8_t flip_horizontal;  // 'y': columns from the right edge leftwards
  AxisScale x_scale;
  AxisScale y_scale;
};

// The settings at load: the window 0,0 to 319,199, printer 0, every colour
// but 0, no flips, 1 to 1.
constexpr DumpSettings kLoadSettings = {
    .x_low = 0,
    .y_low = 0,
    .x_high = 319,
    .y_high = 199,
    .printer_number = 0,
    .color_select = 0,
    .flip_vertical = 'n',
    .flip_horizontal = 'n',
    .x_scale = kOneToOne,
    .y_scale = kOneToOne,
};

// Reads the options from scan_position (in the command text, ended by a
// carriage return) up to the first ';' or backslash where a keyword is
// expected, or the end of the line. Errors through error_code: 443 for a
// keyword without '=', 1616 for a rejected value.
void parse_dump_options();

// Finds the next keyword and leaves scan_position at its first value;
// answers its letter in upper case, or 0 at the end of the options.
uint8_t next_option_keyword();

// From a keyword's first character, steps past its '=' and the blanks and
// tabs after it. Error 443 (reported) when ';', a backslash or a control
// character other than tab comes first; scan_position then stays there.
void find_option_value();

// `value` when it is 1..1024, otherwise 1.
uint16_t clamp_ratio_value(int16_t value);

// Cuts the window to the screen of the mode set up, orders its corners and
// widens it to whole video-memory bytes.
void normalise_window();

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_DUMP_OPTIONS_H_
