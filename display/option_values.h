// Signed decimal option values read from a command text ended by a
// carriage return, built by repeated addition (no multiplying). A missing
// value closes a gate after which every value reads as 0, so a short option
// list leaves every later value at 0 and the unread text behind it.
#ifndef DISPLAY_OPTION_VALUES_H_
#define DISPLAY_OPTION_VALUES_H_

#include <stdint.h>

namespace display {

// The gate is number_missing in display::state (display_data.h): 'n' at
// load, 'y' once a value was missing or rejected. Nothing but scan_number
// writes 'n', and only while the gate is open.

// Reads one value at *position: blanks and tabs, a run of signs ('-' counted),
// then the number. Moves *position past the number and at most one separator
// (a tab, or any character from blank up except ';' and the backslash).
// With the gate closed it answers 0 and leaves *position alone. More than
// five significant digits or a value beyond the signed 16-bit range is error
// 1616 (reported, then handled as a missing value).
int16_t parse_number(const uint8_t** position);

// The number itself, as parse_number uses it: its own prefix of blanks, tabs
// and signs, then leading zeros and up to five significant digits. Opens the
// gate at its start and closes it when no number is there or on error 1616.
// On no number *position stays where the prefix ended; on error 1616 at the
// first significant digit.
int16_t scan_number(const uint8_t** position);

}  // namespace display

#endif  // DISPLAY_OPTION_VALUES_H_
