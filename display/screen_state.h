// The video state captured at start-up and put back on every way out, so
// that the user gets the display back as it was.
#ifndef DISPLAY_SCREEN_STATE_H_
#define DISPLAY_SCREEN_STATE_H_

#include <stdint.h>

struct ScreenState {
  uint8_t video_mode;
  uint8_t active_page;
  uint16_t cursor_shape;
  uint16_t cursor_position;
};

extern ScreenState screen_state;
extern uint8_t current_mode;          // the mode as captured
extern uint8_t restore_checks_mode;   // switch; 'y': set the mode again when it changed

// Records the BIOS video mode, active page, cursor shape and the cursor
// position on that page (and the mode in current_mode).
void save_screen_state();
// Sets the mode again only when restore_checks_mode is 'y' and the mode
// changed; selects the saved page, sets the shape, and places the cursor
// one row above the saved row (row 0 stays 0) at the saved column.
void restore_screen_state();

// Puts screen_state and current_mode back to their load values, for
// running a program again in one process; the switch stays as it is.
void reset_screen_state();

#endif  // DISPLAY_SCREEN_STATE_H_
