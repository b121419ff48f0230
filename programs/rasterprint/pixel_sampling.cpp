// Pixel reads for the printer: the byte column by a shift from the row's
// start, and the pixel's bits by a shift and a mask, or one bit of each of
// the four planes. Kept in its own file, out of the printing loop's sight
// until link time, so that the optimiser treats the four-plane read as a
// whole and settles the segment and the port once per read.
#include "programs/rasterprint/pixel_sampling.h"

namespace grafdump {

uint8_t read_pixel(const PixelRow& row, uint16_t column, PackedLayout) {
  uint16_t place = column & row.index_mask;
  uint16_t offset =
      static_cast<uint16_t>(row.start + (column >> row.x_byte_shift));
  uint8_t byte = video_read(row.segment, offset);
  uint16_t bit_shift =
      static_cast<uint16_t>((row.index_mask - place) << row.bpp_shift);
  return static_cast<uint8_t>((byte >> bit_shift) & row.value_mask);
}

uint8_t read_pixel(const PixelRow& row, uint16_t column, PlanarLayout) {
  uint16_t offset =
      static_cast<uint16_t>(row.start + (column >> row.x_byte_shift));
  uint8_t bit = static_cast<uint8_t>(0x80 >> (column & row.index_mask));
  uint8_t value = 0;
  for (int8_t plane = 3; plane >= 0; --plane) {
    port_write_word(row.port,
                    static_cast<uint16_t>(plane << 8 | kReadMapSelect));
    value = static_cast<uint8_t>(value << 1);
    if (video_read(row.segment, offset) & bit) value |= 1;
  }
  return value;
}

}  // namespace grafdump
