// The text cursor's place, rows and colour, from the BIOS cursor of the
// active page and the cursor shape.
#include "platform/host/video/text_cursor.h"

#include "platform/host/video/screen_image.h"
#include "platform/host/video/video_layout.h"

namespace {

constexpr uint8_t kCursorOff = 0x20;  // in the start line
constexpr uint8_t kLineBits = 0x1F;
constexpr int kMonochromeCellRows = 14;  // mode 7's default shape, 0B0Ch
constexpr int kColourCellRows = 8;       // the other modes' default, 0607h

}  // namespace

bool text_cursor(const Machine& m, TextCursor* cursor) {
  const VideoLayout* layout = video_layout(m.video.mode);
  if (!layout || !layout->text) return false;
  const uint8_t start_byte = uint8_t(m.video.cursor_shape >> 8);
  const int start = start_byte & kLineBits;
  const int end = m.video.cursor_shape & kLineBits;
  if ((start_byte & kCursorOff) || start > end) return false;
  const uint16_t position = m.video.cursor_position[m.video.active_page];
  const int row = position >> 8, column = position & 0xFF;
  if (row >= layout->rows || column >= layout->columns) return false;

  const int cell_rows = layout->char_height;
  const int line_rows =
      m.video.mode == 7 ? kMonochromeCellRows : kColourCellRows;
  int first = -1, last = -1;
  for (int r = 0; r < cell_rows; ++r) {
    int line = r * line_rows / cell_rows;
    if (line < start || line > end) continue;
    if (first < 0) first = r;
    last = r;
  }
  if (first < 0) return false;

  const uint8_t* cells = layout_text_page(m, *layout, m.video.active_page);
  RgbColour back;
  text_cell_colours(m, cells[(row * layout->columns + column) * 2 + 1],
                    &cursor->colour, &back);
  cursor->x = column * 8;
  cursor->y = row * cell_rows + first;
  cursor->width = 8;
  cursor->height = last - first + 1;
  return true;
}
