// The BIOS video service (interrupt 10h) as the programs use it. Positions
// are words with the text row in the high byte and the column in the low
// byte; cursor shapes have the start scan line high and the end line low.
#ifndef PLATFORM_BIOS_VIDEO_H_
#define PLATFORM_BIOS_VIDEO_H_

#include <stdint.h>

// 00h: set video mode; clears its memory, puts the cursor home on page 0
// and loads the mode's default palettes.
void bios_set_video_mode(uint8_t mode);

// 01h: set cursor shape.
void bios_set_cursor_shape(uint16_t shape);

// 02h: set cursor position on display page `page` (0 to 7).
void bios_set_cursor_position(uint8_t page, uint16_t position);

// 03h: read cursor position of `page` and the cursor shape.
void bios_read_cursor(uint8_t page, uint16_t* position, uint16_t* shape);

// 05h: select active display page.
void bios_select_display_page(uint8_t page);

// 06h: scroll the window from `upper_left` to `lower_right` up by `lines`
// (0 clears it), filling with `attribute`.
void bios_scroll_window_up(uint8_t lines, uint8_t attribute,
                           uint16_t upper_left, uint16_t lower_right);

// 0Fh: get current video mode, its number of text columns and the active
// display page.
void bios_get_video_mode(uint8_t* mode, uint8_t* columns, uint8_t* page);

#endif  // PLATFORM_BIOS_VIDEO_H_
