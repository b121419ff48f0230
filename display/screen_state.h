// The video state captured at start-up and put back on every way out, so
// that the user gets the display back as it was. The captured state is
// display::state.screen_state (display_data.h).
#ifndef DISPLAY_SCREEN_STATE_H_
#define DISPLAY_SCREEN_STATE_H_

#include <stdint.h>

namespace display {

struct ScreenState {
  uint8_t video_mode;
  uint8_t active_page;
  uint16_t cursor_shape;
  uint16_t cursor_position;
};

// Records the BIOS video mode, active page, cursor shape and the cursor
// position on that page (and the mode in current_mode).
void save_screen_state();
// Sets the mode again only when restore_checks_mode is 'y' and the mode
// changed; selects the saved page, sets the shape, and places the cursor
// one row above the saved row (row 0 stays 0) at the saved column.
void restore_screen_state();

}  // namespace display

#endif  // DISPLAY_SCREEN_STATE_H_
