// The picture the window shows in place of a machine it cannot show (its
// directory removed, its state unreadable): the reason, in the machine's
// own 8 × 16 glyphs, light grey on black, so that nothing of a screen that
// is no longer there stays in view.
#ifndef TOOLS_MONITOR_NOTICE_PICTURE_H_
#define TOOLS_MONITOR_NOTICE_PICTURE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/monitor/window_picture.h"

// `text` on a picture of `size` (3 bytes a pixel, rows top first), from
// the second cell row and column on, broken between words to fit the
// width (a longer word where the row ends); what does not fit is cut.
std::vector<uint8_t> notice_picture(const std::string& text, PictureSize size);

#endif  // TOOLS_MONITOR_NOTICE_PICTURE_H_
