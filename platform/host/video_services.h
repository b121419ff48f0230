// The BIOS video work that both the video service and the console's
// teletype need: scrolling a window and drawing one character cell.
#ifndef PLATFORM_HOST_VIDEO_SERVICES_H_
#define PLATFORM_HOST_VIDEO_SERVICES_H_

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

// Teletype output on display page 0: draws printable characters at the
// cursor and moves it on, wrapping at the last column and scrolling at the
// bottom row; carriage return, line feed, backspace and bell move the
// cursor (or do nothing) as the BIOS does. Answers true when the cursor
// left its row: a line feed, a wrap, or a scroll of the row away.
bool teletype_output(uint8_t character);

#endif  // PLATFORM_HOST_VIDEO_SERVICES_H_
