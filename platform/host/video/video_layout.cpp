// Pixels and text cells of a machine's screen, found by the mode's layout.
#include "platform/host/video/video_layout.h"

namespace {

// Finds the byte and bits of a pixel, or the start of a text page, directly in a machine's video
// memory. The pixel reader and writer take the same path: row start, byte within the row, then
// place within the byte, so what one stores the other reads back. Both divide by pixels_per_byte,
// which must not be zero.
int bits_per_pixel(const VideoLayout& layout) {
  return layout.planar ? 1 : 8 / layout.pixels_per_byte;
}

}  // namespace

uint16_t layout_row_start(const VideoLayout& layout, int y) {
  // The numeric value of row_layout serves as the bank count. With 2, row 3 is the second row of
  // the second bank: row_bytes + bank_offset.
  int banks = static_cast<int>(layout.row_layout);
  return static_cast<uint16_t>((y / banks) * layout.row_bytes +
                               y % banks * layout.bank_offset);
}

uint8_t layout_get_pixel(const Machine& m, const VideoLayout& layout, int x,
                         int y) {
  uint16_t offset = static_cast<uint16_t>(layout_row_start(layout, y) +
                                          x / layout.pixels_per_byte);
  int place = x % layout.pixels_per_byte;
  if (layout.planar) {
    // The leftmost pixel is bit 7, so place 0 shifts by 7.
    int shift = 7 - place;
    uint8_t value = 0;
    for (int plane = 0; plane < 4; ++plane)
      value |= ((m.adapter.planes[plane][offset] >> shift) & 1) << plane;
    return value;
  }
  uint8_t byte = layout.segment == 0xA000
                     ? m.adapter.planes[0][offset]
                     : m.adapter.text_memory[offset & 0x7FFF];
  int bits = bits_per_pixel(layout);
  int shift = (layout.pixels_per_byte - 1 - place) * bits;
  return static_cast<uint8_t>((byte >> shift) & layout_max_value(layout));
}

void layout_set_pixel(Machine& m, const VideoLayout& layout, int x, int y,
                      uint8_t value) {
  uint16_t offset = static_cast<uint16_t>(layout_row_start(layout, y) +
                                          x / layout.pixels_per_byte);
  int place = x % layout.pixels_per_byte;
  if (layout.planar) {
    uint8_t bit = static_cast<uint8_t>(0x80 >> place);
    // Planes whose value bit is 0 are cleared, so no old colour bits remain.
    for (int plane = 0; plane < 4; ++plane) {
      uint8_t& byte = m.adapter.planes[plane][offset];
      byte = (value >> plane) & 1 ? byte | bit : byte & ~bit;
    }
    return;
  }
  uint8_t& byte = layout.segment == 0xA000
                      ? m.adapter.planes[0][offset]
                      : m.adapter.text_memory[offset & 0x7FFF];
  int bits = bits_per_pixel(layout);
  int shift = (layout.pixels_per_byte - 1 - place) * bits;
  // Limiting both the cleared and the stored bits to the mask leaves the byte's other pixels
  // alone.
  uint8_t mask = static_cast<uint8_t>(layout_max_value(layout) << shift);
  byte = static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

namespace {
int text_page_size(const VideoLayout& layout) {
  return layout.columns == 40 ? 0x800 : 0x1000;
}
}  // namespace

uint8_t* layout_text_page(Machine& m, const VideoLayout& layout, int page) {
  // Masking wraps the page number, so page 9 gives page 1.
  return m.adapter.text_memory + (page & 7) * text_page_size(layout);
}

const uint8_t* layout_text_page(const Machine& m, const VideoLayout& layout,
                                int page) {
  return m.adapter.text_memory + (page & 7) * text_page_size(layout);
}
