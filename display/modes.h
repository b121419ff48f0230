// The table of the display modes both programs know, and the geometry of
// the mode in force: pixel and text limits, pixel packing, and where each
// pixel row starts in video memory. Set up once per run; afterwards a row
// address is one table lookup. The variables set up here are members of
// display::state (display_data.h).
#ifndef DISPLAY_MODES_H_
#define DISPLAY_MODES_H_

#include <stdint.h>

namespace display {

struct ModeEntry {
  uint16_t mode;             // BIOS mode number; 999 ends the table
  uint16_t planes;           // bit planes; 0 for packed pixels
  uint16_t pixels_per_byte;  // in one byte of a row (of one plane)
  uint16_t row_words;        // row length in 16-bit words
  uint16_t char_height;      // text cell height in pixel rows
  uint16_t max_x;
  uint16_t max_y;
  uint16_t max_text_col;
  uint16_t bottom_line_pos;  // first cell of the bottom text row
  uint16_t max_cursor_pos;
  uint16_t bank_offset;  // distance between interleaved banks
  uint16_t video_segment;
  // 1 two banks, 2 linear, 3 four banks, 9 two banks continued
  uint16_t row_layout;
};

struct DisplayGeometry {
  uint16_t max_x;
  uint16_t max_y;
  uint16_t char_height;
  uint16_t max_text_row;
  uint16_t max_text_col;
  uint16_t max_cursor_pos;
  uint16_t error_pos;
  uint16_t row_words;
  uint16_t pixels_per_byte;
  uint16_t x_byte_shift;
  uint16_t pixel_index_mask;
  uint16_t bpp_shift;
  uint16_t sample_shifts;  // x_byte_shift low, bpp_shift high
  uint8_t pixel_value_mask;
};

// Until the first set-up the library describes mode 4, the first row.
constexpr DisplayGeometry kLoadGeometry = {
    .max_x = 319,
    .max_y = 199,
    .char_height = 8,
    .max_text_row = 24,
    .max_text_col = 39,
    .max_cursor_pos = 0x1826,
    .error_pos = 0x1700,
    .row_words = 40,
    .pixels_per_byte = 4,
    .x_byte_shift = 2,
    .pixel_index_mask = 3,
    .bpp_shift = 1,
    .sample_shifts = 0x0102,
    .pixel_value_mask = 0x03,
};

constexpr uint16_t scanline_capacity = 482;

extern const ModeEntry mode_table[];

// Points current_entry at the row of `mode`, or at the first row (mode 4)
// when none matches; true when one matched.
bool find_mode(uint8_t mode);

// Whether `mode` has a row; stores the mode to use: `mode` itself, or 4.
bool check_mode(uint8_t mode, uint8_t* mode_to_use);

// Fills display_geometry, video_segment, planar, plane_count and
// scanline_table for `mode` (an unlisted mode gets the first row's).
void setup_display(uint8_t mode);

}  // namespace display

#endif  // DISPLAY_MODES_H_
