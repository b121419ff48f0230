// The modes of this machine's display adapter: the graphics modes with the
// packing and row interleave of their video memory, and the text modes.
#include "platform/host/video_layout.h"

namespace {

// Holds one row per display mode and answers questions about video memory from it: which layout a
// mode has, where a pixel's bits lie and where a text page begins. A compile-time index turns the
// mode number into its row, and the pixel functions then work from that row alone. Text rows have
// zero banks and pixels per byte, which the pixel functions divide by, so callers must check
// `text` first.
constexpr VideoLayout kLayouts[] = {
    // mode text segment cols rows cell  width height ppb planar row banks bank
    {0, true, 0xB800, 40, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {1, true, 0xB800, 40, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {2, true, 0xB800, 80, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {3, true, 0xB800, 80, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {7, true, 0xB000, 80, 25, 16, 0, 0, 0, false, 0, 0, 0},
    {4, false, 0xB800, 40, 25, 8, 320, 200, 4, false, 80, 2, 0x2000},
    {5, false, 0xB800, 40, 25, 8, 320, 200, 4, false, 80, 2, 0x2000},
    {6, false, 0xB800, 80, 25, 8, 640, 200, 8, false, 80, 2, 0x2000},
    {9, false, 0xB800, 40, 25, 8, 320, 200, 2, false, 160, 4, 0x2000},
    {10, false, 0xB800, 80, 25, 8, 640, 200, 4, false, 160, 4, 0x2000},
    {13, false, 0xA000, 40, 25, 8, 320, 200, 8, true, 40, 1, 0},
    {14, false, 0xA000, 80, 25, 8, 640, 200, 2, false, 320, 2, 0x8000},
    {16, false, 0xA000, 80, 25, 14, 640, 350, 8, true, 80, 1, 0},
    {17, false, 0xA000, 80, 30, 16, 640, 480, 8, false, 80, 1, 0},
    {18, false, 0xA000, 80, 30, 16, 640, 480, 8, true, 80, 1, 0},
    {19, false, 0xA000, 40, 25, 8, 320, 200, 1, false, 320, 1, 0},
};

// Every video memory access asks for the mode's layout: one lookup in a
// table built at compile time, so no access pays for a first-use check.
struct LayoutIndex {
  // With 256 entries, any uint8_t mode is a valid index; modes without a table row keep nullptr
  // and plane mask 0.
  const VideoLayout* by_mode[256] = {};
  uint8_t plane_mask[256] = {};
};

// The pointers lead into kLayouts, which therefore has to be constexpr and defined first. If two
// rows named the same mode, the later one would win.
constexpr LayoutIndex kLayoutIndex = [] {
  LayoutIndex index;
  for (const VideoLayout& layout : kLayouts) {
    index.by_mode[layout.mode] = &layout;
    index.plane_mask[layout.mode] = layout.planar ? 3 : 0;
  }
  return index;
}();

// A planar pixel has one bit in each plane's byte, while a packed one has all its bits together: 4
// pixels per byte gives 2 bits.
int bits_per_pixel(const VideoLayout& layout) {
  return layout.planar ? 1 : 8 / layout.pixels_per_byte;
}

}  // namespace

const VideoLayout* video_layout(uint8_t mode) {
  return kLayoutIndex.by_mode[mode];
}

uint8_t read_plane_mask(uint8_t mode) { return kLayoutIndex.plane_mask[mode]; }

uint16_t layout_row_start(const VideoLayout& layout, int y) {
  // Neighbouring rows go to different banks. In mode 9, row 7 is in bank 3 as its second row: 1 *
  // 160 + 3 * 2000h = 60A0h.
  int bank = y % layout.banks;
  return static_cast<uint16_t>((y / layout.banks) * layout.row_bytes +
                               bank * layout.bank_offset);
}

uint8_t layout_max_value(const VideoLayout& layout) {
  if (layout.planar) return 15;
  // The shift is done in int, so 8 bits give 256 - 1 = 255 without overflow.
  return static_cast<uint8_t>((1 << bits_per_pixel(layout)) - 1);
}

uint8_t layout_get_pixel(const Machine& m, const VideoLayout& layout, int x,
                         int y) {
  uint16_t offset = static_cast<uint16_t>(layout_row_start(layout, y) +
                                          x / layout.pixels_per_byte);
  int place = x % layout.pixels_per_byte;
  if (layout.planar) {
    int shift = 7 - place;
    uint8_t value = 0;
    // Each plane supplies one bit of the value: a pixel set in planes 0 and 2 alone reads as 5.
    for (int plane = 0; plane < 4; ++plane)
      value |= ((m.adapter.planes[plane][offset] >> shift) & 1) << plane;
    return value;
  }
  // Packed modes at A000h use plane 0 only; the B800h modes use text_memory, where the mask keeps
  // the offset within 32 KB.
  uint8_t byte = layout.segment == 0xA000
                     ? m.adapter.planes[0][offset]
                     : m.adapter.text_memory[offset & 0x7FFF];
  int bits = bits_per_pixel(layout);
  // The leftmost pixel takes the highest bits. In mode 4, x = 5 is place 1 of byte 1, so the shift
  // is (4 - 1 - 1) * 2 = 4.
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
    // All four planes are written, whatever the map mask holds; value bits above the fourth are
    // ignored.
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
  // For x = 5 in mode 4 the mask is 30h. A value of 7 shifts to 70h and is cut to 30h, storing 3
  // and keeping the byte's other three pixels.
  uint8_t mask = static_cast<uint8_t>(layout_max_value(layout) << shift);
  byte = static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

namespace {
int text_page_size(const VideoLayout& layout) {
  // A page of 40 by 25 cells takes 2000 bytes and fits in 800h; 80 columns take 4000 and fit in
  // 1000h.
  return layout.columns == 40 ? 0x800 : 0x1000;
}
}  // namespace

uint8_t* layout_text_page(Machine& m, const VideoLayout& layout, int page) {
  // Page numbers wrap at 8, so even the last 80-column page, at 7000h, ends within the 32 KB.
  return m.adapter.text_memory + (page & 7) * text_page_size(layout);
}

const uint8_t* layout_text_page(const Machine& m, const VideoLayout& layout,
                                int page) {
  return m.adapter.text_memory + (page & 7) * text_page_size(layout);
}
