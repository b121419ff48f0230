// The BIOS teletype that console output goes through. It always works on
// display page 0, the page the programs place their cursor on, whatever
// page is active; so a program that writes and then reads the cursor of
// page 0 sees it move.
#include "platform/host/services/teletype.h"
#include "platform/host/machine/machine.h"
#include "platform/host/services/bios_video.h"
#include "platform/host/video/video_layout.h"

namespace {

// The foreground of console text in a graphics mode: its brightest value,
// and white (15) in the 256-colour mode.
uint8_t text_colour(const VideoLayout& layout) {
  uint8_t brightest = layout_max_value(layout);
  return brightest > 15 ? 15 : brightest;
}

}  // namespace

bool teletype_output(uint8_t character) {
  const VideoLayout* layout = video_layout(machine->video.mode);
  if (!layout) return false;
  uint16_t& position = machine->video.cursor_position[0];
  int row = position >> 8;
  int column = position & 0xFF;
  bool new_line = false;
  switch (character) {
    case 0x07: return false;  // the bell makes no mark
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D: column = 0; break;
    case 0x0A: new_line = true; break;
    default:
      video_draw_character(0, row, column, character,
                           layout->text ? 0 : text_colour(*layout));
      if (++column >= layout->columns) {
        column = 0;
        new_line = true;
      }
      break;
  }
  if (new_line) {
    if (row >= layout->rows - 1) {
      // The new bottom row takes the attribute of the cell at the cursor.
      uint8_t attribute = 0;
      if (layout->text) {
        int cell = (layout->rows - 1) * layout->columns +
                   (column < layout->columns ? column : 0);
        attribute = layout_text_page(*machine, *layout, 0)[cell * 2 + 1];
      }
      video_scroll_up(0, 1, attribute, 0, 0, layout->rows - 1,
                      layout->columns - 1);
      row = layout->rows - 1;
    } else {
      ++row;
    }
  }
  position = static_cast<uint16_t>((row << 8) | column);
  return new_line;
}
