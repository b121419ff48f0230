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
extern uint8_t restore_checks_mode;   // 'y': set the mode again when it changed

void save_screen_state();
void restore_screen_state();

#endif  // DISPLAY_SCREEN_STATE_H_
