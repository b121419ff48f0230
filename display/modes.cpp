// The mode table and the set-up of the geometry and scan-line table for the
// mode in force. Everything the decoder and the pixel sampler need per row
// is computed here once, so a row address is later one lookup.
#include "display/modes.h"

#include "display/display_data.h"

namespace display {

// find_mode leaves a pointer to one of these rows in state.current_entry, and setup_display works
// from that row: it copies the limits, derives the packing and cursor values, and ends with
// build_scanline_table. That last step reads both current_entry and the max_y just stored in the
// geometry, so it cannot run earlier. The first row also serves any mode that is not listed, and
// the row with mode 999 stops the search, so both must keep their places.
const ModeEntry mode_table[] = {
    {4, 0, 4, 40, 8, 319, 199, 39, 0x1800, 0x1826, 0x2000, 0xB800, 1},
    {5, 0, 4, 40, 8, 319, 199, 39, 0x1800, 0x1826, 0x2000, 0xB800, 1},
    {6, 0, 8, 40, 8, 639, 199, 79, 0x1800, 0x184E, 0x2000, 0xB800, 1},
    {9, 0, 2, 80, 8, 319, 199, 39, 0x1800, 0x1826, 0x2000, 0xB800, 3},
    {10, 0, 4, 80, 8, 639, 199, 79, 0x1800, 0x184E, 0x2000, 0xB800, 3},
    {13, 4, 8, 20, 8, 319, 199, 39, 0x1800, 0x1826, 0x2000, 0xA000, 2},
    {14, 0, 2, 160, 8, 639, 199, 79, 0x1800, 0x184E, 0x8000, 0xA000, 9},
    {16, 4, 8, 40, 14, 639, 349, 79, 0x1800, 0x184E, 0x2000, 0xA000, 2},
    {17, 0, 8, 40, 16, 639, 479, 79, 0x1D00, 0x1D4E, 0x2000, 0xA000, 2},
    {18, 4, 8, 40, 16, 639, 479, 79, 0x1D00, 0x1D4E, 0x2000, 0xA000, 2},
    {19, 0, 1, 160, 8, 319, 199, 39, 0x1800, 0x1826, 0x2000, 0xA000, 2},
    {999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

bool find_mode(uint8_t mode) {
  const uint16_t wanted = mode;
  // A uint8_t mode is at most 255, so it can never match the 999 row.
  for (const ModeEntry* row = mode_table; row->mode < 999; ++row) {
    if (row->mode == wanted) {
      state.current_entry = row;
      return true;
    }
  }
  // The fallback keeps current_entry pointing at a usable row, so callers can follow it without a
  // null test.
  state.current_entry = mode_table;
  return false;
}

bool check_mode(uint8_t mode, uint8_t* mode_to_use) {
  // The search also moves current_entry, so asking about a mode changes shared state.
  const bool found = find_mode(mode);
  *mode_to_use = found ? mode : 4;
  return found;
}

static void build_scanline_table() {
  const ModeEntry& row = *state.current_entry;
  uint16_t* const scanline_table = state.scanline_table;
  const uint16_t rows = state.display_geometry.max_y + 1;
  // Row length in bytes: mode 18 has 40 words, hence 80.
  const uint16_t stride = 2 * row.row_words;
  state.video_segment = row.video_segment;
  // Clears what a taller mode may have left. It has to come before the fill, because layout 9
  // writes past `rows`: mode 14 has 200 rows but fills entries 0 to 399.
  for (uint16_t r = rows; r < scanline_capacity; ++r) scanline_table[r] = 0;
  uint16_t offset = 0;
  switch (row.row_layout) {
    case 2:
      for (uint16_t r = 0; r < rows; ++r, offset += stride)
        scanline_table[r] = offset;
      break;
    case 1:
    case 9: {
      // Layout 1 halves the count because each step fills two rows. In mode 4, row 3 is the second
      // of pair 1: 80 + 0x2000 = 0x2050.
      const uint16_t pairs = row.row_layout == 1 ? rows / 2 : rows;
      for (uint16_t k = 0; k < pairs; ++k, offset += stride) {
        scanline_table[2 * k] = offset;
        scanline_table[2 * k + 1] =
            static_cast<uint16_t>(row.bank_offset + offset);
      }
      break;
    }
    default:
      // Rounds up to whole groups of four rows, one row in each bank. In mode 9, row 5 is in group
      // 1, bank 1: 160 + 0x2000 = 0x20A0.
      for (uint16_t k = 0; k < (rows + 3) / 4; ++k, offset += stride) {
        uint16_t bank = 0;
        for (uint16_t j = 0; j < 4; ++j, bank += row.bank_offset)
          scanline_table[4 * k + j] = static_cast<uint16_t>(offset + bank);
      }
      break;
  }
}

// The shifts and masks that follow from the pixels in a byte; the last row
// also serves any other count. Planar modes widen its value mask to the
// four planes' bits.
struct PixelPacking {
  uint16_t pixels_per_byte;
  // 1 << x_byte_shift equals pixels_per_byte, and 1 << bpp_shift is the bits of one pixel: 4
  // pixels in a byte go with shifts 2 and 1, so 2 bits each.
  uint16_t x_byte_shift;
  uint16_t pixel_index_mask;
  uint16_t bpp_shift;
  uint8_t pixel_value_mask;
};

static const PixelPacking pixel_packings[] = {
    {1, 0, 0, 3, 0xFF},
    {2, 1, 1, 2, 0x0F},
    {4, 2, 3, 1, 0x03},
    {8, 3, 7, 0, 0x01},
};

void setup_display(uint8_t mode) {
  find_mode(mode);
  const ModeEntry& row = *state.current_entry;
  DisplayGeometry& g = state.display_geometry;
  if (row.planes != 0) {
    state.planar = 'y';
    state.plane_count = row.planes;
  } else {
    state.planar = 'n';
    state.plane_count = 1;
  }
  g.max_x = row.max_x;
  g.max_y = row.max_y;
  g.max_text_col = row.max_text_col;
  g.char_height = row.char_height;
  g.row_words = row.row_words;
  g.pixels_per_byte = row.pixels_per_byte;
  const PixelPacking* packing = &pixel_packings[3];
  for (const PixelPacking& p : pixel_packings)
    if (p.pixels_per_byte == row.pixels_per_byte) packing = &p;
  g.x_byte_shift = packing->x_byte_shift;
  g.pixel_index_mask = packing->pixel_index_mask;
  g.bpp_shift = packing->bpp_shift;
  g.pixel_value_mask = packing->pixel_value_mask;
  // Mode 17 also has 8 pixels in a byte but no planes, so it keeps the mask 0x01.
  if (state.plane_count > 1 && packing->pixels_per_byte == 8)
    g.pixel_value_mask = 0x0F;
  g.max_cursor_pos = row.max_cursor_pos;
  // The row is the high byte, so this is one row above the bottom: 0x1800 becomes 0x1700.
  g.error_pos = static_cast<uint16_t>(row.bottom_line_pos - 0x0100);
  // Mode 16 gives 350 / 14 - 1 = 24.
  g.max_text_row = static_cast<uint16_t>((g.max_y + 1) / g.char_height - 1);
  g.sample_shifts = static_cast<uint16_t>(g.x_byte_shift + 256 * g.bpp_shift);
  build_scanline_table();
}

}  // namespace display
