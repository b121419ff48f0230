// The BIOS video service on the virtual adapter: modes, cursors of the
// eight display pages, the active page, and scrolling.
#include "platform/bios_video.h"

#include <string.h>

#include "platform/host/machine/machine.h"
#include "platform/host/services/bios_video.h"
#include "platform/host/video/glyphs.h"
#include "platform/host/video/mode_set.h"
#include "platform/host/video/video_layout.h"

namespace {

// The memory a graphics mode keeps plane `plane` in; packed modes have
// only plane 0, in their segment's memory.
uint8_t* graphics_bytes(const VideoLayout& layout, int plane) {
  if (layout.segment == 0xA000) return machine->adapter.planes[plane];
  return machine->adapter.text_memory;
}

// A byte of `plane` whose every pixel has `value`.
uint8_t fill_byte(const VideoLayout& layout, int plane, uint8_t value) {
  // A planar byte holds one bit for each of eight pixels, so the whole byte repeats bit `plane` of
  // the value: value 5 gives FFh, 00h, FFh, 00h for planes 0 to 3.
  if (layout.planar) return (value >> plane) & 1 ? 0xFF : 0x00;
  int bits = 8 / layout.pixels_per_byte;
  uint8_t byte = 0;
  // With four pixels to a byte, value 2 builds up as 02h, 0Ah, 2Ah, AAh. The value must fit in one
  // pixel's bits, or it would spill into its neighbour; video_scroll_up masks it first.
  for (int place = 0; place < layout.pixels_per_byte; ++place)
    byte = static_cast<uint8_t>((byte << bits) | value);
  return byte;
}

// Copies (or fills, when `source_y` < 0) one pixel row's span of cells.
void graphics_row(const VideoLayout& layout, int y, int source_y, int left,
                  int cells, uint8_t value) {
  // A cell is eight pixels wide: one byte in each plane, or two bytes when a packed byte holds
  // four pixels.
  int cell_bytes = layout.planar ? 1 : 8 / layout.pixels_per_byte;
  int count = cells * cell_bytes;
  // Offsets wrap within 64 KB at A000h and within 32 KB elsewhere, so a span near the end of the
  // memory continues at its start.
  uint16_t mask = layout.segment == 0xA000 ? 0xFFFF : 0x7FFF;
  int planes = layout.planar ? 4 : 1;
  for (int plane = 0; plane < planes; ++plane) {
    uint8_t* bytes = graphics_bytes(layout, plane);
    uint16_t to =
        static_cast<uint16_t>(layout_row_start(layout, y) + left * cell_bytes);
    uint16_t from =
        source_y < 0
            ? 0
            : static_cast<uint16_t>(layout_row_start(layout, source_y) +
                                    left * cell_bytes);
    uint8_t fill = fill_byte(layout, plane, value);
    for (int i = 0; i < count; ++i)
      bytes[(to + i) & mask] = source_y < 0 ? fill : bytes[(from + i) & mask];
  }
}

}  // namespace

void video_scroll_up(int page, uint8_t lines, uint8_t attribute, int top,
                     int left, int bottom, int right) {
  const VideoLayout* layout = video_layout(machine->video.mode);
  if (!layout) return;
  if (bottom > layout->rows - 1) bottom = layout->rows - 1;
  if (right > layout->columns - 1) right = layout->columns - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // A shift of the full height leaves no row with a source inside the window, so every row is
  // filled: for rows 5 to 9, `lines` of 0 or 9 both become 5.
  int shift = lines == 0 || lines > height ? height : lines;
  int cells = right - left + 1;
  if (layout->text) {
    uint8_t* cells_of_page = layout_text_page(*machine, *layout, page);
    // Rows go from top to bottom because each one takes its text from a row further down, which
    // must still hold its old contents.
    for (int row = top; row <= bottom; ++row) {
      uint8_t* to = cells_of_page + (row * layout->columns + left) * 2;
      if (row + shift <= bottom) {
        memmove(to, to + shift * layout->columns * 2, cells * 2);
        continue;
      }
      for (int cell = 0; cell < cells; ++cell) {
        to[cell * 2] = ' ';
        to[cell * 2 + 1] = attribute;
      }
    }
    return;
  }
  // Attribute 70h gives 7, which becomes 3 in a mode whose largest pixel value is 3.
  uint8_t value = (attribute >> 4) & layout_max_value(*layout);
  int cell_height = layout->char_height;
  for (int row = top; row <= bottom; ++row) {
    for (int line = 0; line < cell_height; ++line) {
      int y = row * cell_height + line;
      // The source is whole cells further down: with 8-line cells and a shift of 2, pixel row 3 is
      // copied from row 19. The -1 makes graphics_row fill instead.
      int source_y = row + shift <= bottom ? y + shift * cell_height : -1;
      graphics_row(*layout, y, source_y, left, cells, value);
    }
  }
}

void video_draw_character(int page, int row, int column, uint8_t character,
                          uint8_t colour) {
  const VideoLayout* layout = video_layout(machine->video.mode);
  if (!layout || row < 0 || column < 0 || row >= layout->rows ||
      column >= layout->columns)
    return;
  if (layout->text) {
    // A text cell is a character byte followed by its attribute, so only the even byte is written.
    layout_text_page(*machine, *layout,
                     page)[(row * layout->columns + column) * 2] = character;
    return;
  }
  int height = layout->char_height;
  for (int line = 0; line < height; ++line) {
    uint8_t bits = glyph_row(character, height, line);
    int y = row * height + line;
    // The glyph's top bit is its leftmost pixel. Clear bits are drawn too, as 0, so the old cell
    // contents disappear.
    for (int x = 0; x < 8; ++x)
      layout_set_pixel(*machine, *layout, column * 8 + x, y,
                       bits & (0x80 >> x) ? colour : 0);
  }
}

void bios_set_video_mode(uint8_t mode) { video_set_mode(machine, mode); }

// One shape serves all display pages, while positions are kept for each page.
void bios_set_cursor_shape(uint16_t shape) {
  machine->video.cursor_shape = shape;
}

// The row is in the high byte and the column in the low byte; a page number out of range changes
// nothing.
void bios_set_cursor_position(uint8_t page, uint16_t position) {
  if (page < kDisplayPages) machine->video.cursor_position[page] = position;
}

void bios_read_cursor(uint8_t page, uint16_t* position, uint16_t* shape) {
  *position = page < kDisplayPages ? machine->video.cursor_position[page] : 0;
  *shape = machine->video.cursor_shape;
}

void bios_select_display_page(uint8_t page) {
  if (page < kDisplayPages) machine->video.active_page = page;
}

// The corners are packed like cursor positions: 184Fh means row 24, column 79.
void bios_scroll_window_up(uint8_t lines, uint8_t attribute,
                           uint16_t upper_left, uint16_t lower_right) {
  video_scroll_up(machine->video.active_page, lines, attribute, upper_left >> 8,
                  upper_left & 0xFF, lower_right >> 8, lower_right & 0xFF);
}

void bios_get_video_mode(uint8_t* mode, uint8_t* columns, uint8_t* page) {
  // A mode without a layout is reported with 80 columns.
  const VideoLayout* layout = video_layout(machine->video.mode);
  *mode = machine->video.mode;
  *columns = layout ? layout->columns : 80;
  *page = machine->video.active_page;
}
