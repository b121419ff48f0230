// Capture of the video state at start-up and its restore on the way out.
// The screen contents are not saved: what a program drew stays.
#include "display/screen_state.h"

#include "platform/bios_video.h"

ScreenState screen_state = {};
uint8_t current_mode = 0;
uint8_t restore_checks_mode = 'y';

void reset_screen_state() {
  screen_state = ScreenState{};
  current_mode = 0;
}

void save_screen_state() {
  uint8_t columns;
  bios_get_video_mode(&screen_state.video_mode, &columns,
                      &screen_state.active_page);
  current_mode = screen_state.video_mode;
  bios_read_cursor(screen_state.active_page, &screen_state.cursor_position,
                   &screen_state.cursor_shape);
}

void restore_screen_state() {
  if (restore_checks_mode == 'y') {
    uint8_t mode, columns, page;
    bios_get_video_mode(&mode, &columns, &page);
    if (mode != screen_state.video_mode)
      bios_set_video_mode(screen_state.video_mode);
  }
  bios_select_display_page(screen_state.active_page);
  bios_set_cursor_shape(screen_state.cursor_shape);
  uint16_t position = screen_state.cursor_position;
  if (position >= 0x0100) position -= 0x0100;
  bios_set_cursor_position(screen_state.active_page, position);
}
