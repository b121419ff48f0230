// The text cursor as the adapter shows it: the cell of the active page's
// BIOS cursor, the glyph rows its start and end lines cover, its colour.
#ifndef PLATFORM_HOST_VIDEO_TEXT_CURSOR_H_
#define PLATFORM_HOST_VIDEO_TEXT_CURSOR_H_

#include "platform/host/machine/machine.h"
#include "platform/host/video/palette.h"

// Where the cursor is, in the pixels of render_screen_rgb's text picture.
struct TextCursor {
  int x, y;           // its top left pixel: the cell's left, its first row
  int width, height;  // 8 pixels, the glyph rows covered
  RgbColour colour;   // the foreground colour of the cell under it
};

// The cursor of `m`'s screen. Its shape's lines count in the character cell
// that the mode's BIOS default shape was made for (8 rows, 14 in mode 7),
// each covering its share of the 16 glyph rows, so that the default
// shapes sit at the foot of the cell. False when there is none to show: a
// graphics mode, a shape with its off bit (20h of the start line) or its
// start below its end, or a cursor off the screen.
bool text_cursor(const Machine& m, TextCursor* cursor);

#endif  // PLATFORM_HOST_VIDEO_TEXT_CURSOR_H_
