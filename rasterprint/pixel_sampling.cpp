// Pixel reads for the printer: one table lookup for the row address, the
// byte column by a shift, and the pixel's bits by a shift and a mask.
#include "rasterprint/pixel_sampling.h"

#include "display/modes.h"
#include "platform/video_adapter.h"
#include "rasterprint/dump_options.h"

namespace {

constexpr uint8_t kReadMapSelect = 4;  // graphics controller register
constexpr int8_t kTopPlane = 3;

}  // namespace

uint8_t read_pixel(int16_t column, int16_t row) {
  if (dump_settings.flip_horizontal == 'y')
    column = static_cast<int16_t>(dump_settings.x_high -
                                  (column - dump_settings.x_low));
  if (dump_settings.flip_vertical == 'y')
    row = static_cast<int16_t>(dump_settings.y_high -
                               (row - dump_settings.y_low));

  uint16_t shifts = display_geometry.sample_shifts;
  uint8_t x_byte_shift = static_cast<uint8_t>(shifts & 0xFF);
  uint8_t bpp_shift = static_cast<uint8_t>(shifts >> 8);
  uint16_t place = static_cast<uint16_t>(column) &
                   display_geometry.pixel_index_mask;
  uint16_t offset = static_cast<uint16_t>(
      scanline_table[row] + (static_cast<uint16_t>(column) >> x_byte_shift));

  if (planar != 'y') {
    uint8_t byte = video_read(video_segment, offset);
    uint16_t bit_shift = static_cast<uint16_t>(
        (display_geometry.pixel_index_mask - place) << bpp_shift);
    return static_cast<uint8_t>((byte >> bit_shift) &
                                display_geometry.pixel_value_mask);
  }

  uint8_t bit = static_cast<uint8_t>(0x80 >> place);
  uint8_t value = 0;
  for (int8_t plane = kTopPlane; plane >= 0; --plane) {
    port_write_word(gc_port, static_cast<uint16_t>(plane << 8 | kReadMapSelect));
    value = static_cast<uint8_t>(value << 1);
    if (video_read(video_segment, offset) & bit) value |= 1;
  }
  return value;
}

uint8_t dot_for_pixel(uint8_t value) {
  int8_t select = dump_settings.color_select;
  if (select > 0) return value == static_cast<uint8_t>(select);
  if (select == 0) return value != 0;
  return value == 0 || value != static_cast<uint8_t>(0 - select);
}
