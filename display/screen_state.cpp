// Capture of the video state at start-up and its restore on the way out.
// The screen contents are not saved: what a program drew stays.
#include "display/screen_state.h"

#include "display/display_data.h"
#include "platform/bios_video.h"

namespace display {

void save_screen_state() {
  ScreenState& saved = state.screen_state;
  uint8_t columns;
  bios_get_video_mode(&saved.video_mode, &columns, &saved.active_page);
  state.current_mode = saved.video_mode;
  bios_read_cursor(saved.active_page, &saved.cursor_position,
                   &saved.cursor_shape);
}

void restore_screen_state() {
  const ScreenState& saved = state.screen_state;
  if (state.restore_checks_mode == 'y') {
    uint8_t mode, columns, page;
    bios_get_video_mode(&mode, &columns, &page);
    if (mode != saved.video_mode) bios_set_video_mode(saved.video_mode);
  }
  bios_select_display_page(saved.active_page);
  bios_set_cursor_shape(saved.cursor_shape);
  uint16_t position = saved.cursor_position;
  if (position >= 0x0100) position -= 0x0100;
  bios_set_cursor_position(saved.active_page, position);
}

}  // namespace display
