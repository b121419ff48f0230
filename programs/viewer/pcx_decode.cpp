// PCX run-length decoding straight into video memory. Each decoded byte is
// written once at its row's table entry plus the byte column of Xmin, a run
// or a stretch of literals in one call; the adapter's own write settings
// decide which planes receive it.
#include "programs/viewer/pcx_decode.h"

#include <stdint.h>

#include "display/display_data.h"
#include "display/modes.h"
#include "platform/bios_video.h"
#include "platform/video_adapter.h"
#include "programs/viewer/pcx_layout.h"
#include "programs/viewer/viewer_data.h"

namespace viewpict {

static uint16_t header_word(uint16_t offset) {
  return static_cast<uint16_t>(image_buffer[offset] | image_buffer[offset + 1]
                                                          << 8);
}

void select_display() {
  uint8_t mode, columns, page;
  bios_get_video_mode(&mode, &columns, &page);
  uint8_t mode_to_use;
  display::check_mode(mode, &mode_to_use);
  display::setup_display(mode_to_use);
}

void decode_pcx() {
  const display::DisplayGeometry& geometry = display::state.display_geometry;
  const uint16_t* const scanline_table = display::state.scanline_table;
  if (state.bytes_read <= pcx::kHeaderSize) return;
  const uint16_t x_min = header_word(pcx::kXminAt);
  if (x_min > geometry.max_x) return;
  const uint16_t start_byte = x_min >> geometry.x_byte_shift;
  const uint16_t y_min = header_word(pcx::kYminAt);
  uint16_t y_max = header_word(pcx::kYmaxAt);
  if (y_max == 0) y_max = geometry.max_y;
  if (y_max > geometry.max_y) return;
  // A first row below the screen has no row address to land at.
  if (y_min > geometry.max_y) return;
  const uint16_t bytes_per_line = header_word(pcx::kBytesPerLineAt);

  const uint16_t segment = display::state.video_segment;
  uint16_t remaining = state.bytes_read - pcx::kHeaderSize;
  const uint8_t* data = image_buffer + pcx::kHeaderSize;
  uint16_t row = y_min;
  uint16_t offset = scanline_table[row] + start_byte;
  uint16_t row_count = 0;
  while (remaining != 0) {
    const uint8_t code = *data;
    uint16_t count;
    if (code >= pcx::kRunMark) {
      // A run whose value is cut off by the end of the data is dropped.
      if (remaining == 1) return;
      count = code & pcx::kLongestRun;
      video_fill(segment, offset, data[1], count);
      data += 2;
      remaining -= 2;
    } else {
      // The literals from here to the next run, the row's end or the data's
      // end go in as one block; a row of 0 bytes ends after each literal.
      const uint16_t room =
          row_count < bytes_per_line ? bytes_per_line - row_count : 1;
      const uint16_t most = remaining < room ? remaining : room;
      count = 1;
      while (count < most && data[count] < pcx::kRunMark) ++count;
      video_write_bytes(segment, offset, data, count);
      data += count;
      remaining -= count;
    }
    offset += count;
    row_count += count;
    if (row_count >= bytes_per_line) {
      if (++row > y_max) return;
      offset = scanline_table[row] + start_byte;
      row_count = 0;
    }
  }
}

}  // namespace viewpict
