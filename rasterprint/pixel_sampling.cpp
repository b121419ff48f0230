// Pixel reads for the printer: the byte column by a shift from the row's
// start, and the pixel's bits by a shift and a mask, or one bit of each of
// the four planes. Kept in its own file, out of the printing loop's sight
// until link time, so that the optimiser treats the four-plane read as a
// whole and settles the segment and the port once per read.
#include "rasterprint/pixel_sampling.h"

uint8_t read_pixel(const PixelRow& row, PixelPlace pixel) {
  if (row.planar != 'y') {
    uint8_t byte = video_read(video_segment, pixel.offset);
    return static_cast<uint8_t>((byte >> pixel.shift) & row.value_mask);
  }
  uint8_t value = 0;
  for (int8_t plane = 3; plane >= 0; --plane) {
    port_write_word(gc_port, static_cast<uint16_t>(plane << 8 | kReadMapSelect));
    value = static_cast<uint8_t>(
        value << 1 | ((video_read(video_segment, pixel.offset) >> pixel.shift) & 1));
  }
  return value;
}
