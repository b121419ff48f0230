// Pixel reads for the printer: the byte column by a shift from the row's
// start, and the pixel's bits by a shift and a mask, or one bit of each of
// the four planes. Kept in its own file, out of the printing loop's sight
// until link time, so that the optimiser treats the four-plane read as a
// whole and settles the segment and the port once per read.
#include "programs/rasterprint/pixel_sampling.h"

namespace grafdump {

uint8_t read_pixel(const PixelRow& row, uint16_t column) {
  // Taken once per read: the optimiser cannot tell that the adapter's
  // stores between the planes leave the library's record alone.
  const uint16_t segment = display::state.video_segment;
  const uint16_t port = display::state.gc_port;
  uint16_t place = column & row.index_mask;
  uint16_t offset =
      static_cast<uint16_t>(row.start + (column >> row.x_byte_shift));
  if (row.planar != 'y') {
    uint8_t byte = video_read(segment, offset);
    uint16_t bit_shift =
        static_cast<uint16_t>((row.index_mask - place) << row.bpp_shift);
    return static_cast<uint8_t>((byte >> bit_shift) & row.value_mask);
  }
  uint8_t bit = static_cast<uint8_t>(0x80 >> place);
  uint8_t value = 0;
  for (int8_t plane = 3; plane >= 0; --plane) {
    port_write_word(port, static_cast<uint16_t>(plane << 8 | kReadMapSelect));
    value = static_cast<uint8_t>(value << 1);
    if (video_read(segment, offset) & bit) value |= 1;
  }
  return value;
}

}  // namespace grafdump
