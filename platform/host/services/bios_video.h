// The BIOS video work that the console's teletype shares with the video
// service: scrolling a window and drawing one character cell.
#ifndef PLATFORM_HOST_SERVICES_BIOS_VIDEO_H_
#define PLATFORM_HOST_SERVICES_BIOS_VIDEO_H_

#include <stdint.h>

// Scrolls the window of text cells from (top, left) to (bottom, right) of
// display page `page` up by `lines` (0, or more than the window's height,
// clears it), clipped to the screen. Text modes fill with blanks in
// `attribute`; graphics modes fill the pixel rows of the cells with the
// attribute's background colour (its high nibble), masked to the mode's
// pixel values.
void video_scroll_up(int page, uint8_t lines, uint8_t attribute, int top,
                     int left, int bottom, int right);

// Puts `character` into the cell at (row, column): in text modes on page
// `page`, keeping the cell's attribute; in graphics modes as its glyph in
// `colour` on background 0. Cells off the screen are left alone.
void video_draw_character(int page, int row, int column, uint8_t character,
                          uint8_t colour);

#endif  // PLATFORM_HOST_SERVICES_BIOS_VIDEO_H_
