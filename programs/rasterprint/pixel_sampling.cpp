// Screen rows read as dots: the row's address from scanline_table, then
// either each plane's bytes of the row as a block, compared with the
// selected colour 8 columns at once, or the packed bytes read in blocks
// and each looked up in pixel_dots; mirrored, the bytes are taken right to
// left and their bits reversed through pixel_dots.
#include "programs/rasterprint/pixel_sampling.h"

#include "display/display_data.h"
#include "platform/video_adapter.h"

namespace grafdump {
namespace {

constexpr uint8_t kPlanes = 4;

// A byte's 8 bits in the opposite order.
uint8_t reversed_bits(uint8_t byte) {
  uint8_t reversed = 0;
  for (uint8_t bit = 0; bit < 8; ++bit)
    reversed = static_cast<uint8_t>(reversed << 1 | (byte >> bit & 1));
  return reversed;
}

}  // namespace

void prepare_pixel_dots() {
  const display::DisplayGeometry& geometry = display::state.display_geometry;
  const int8_t select = state.dump_settings.color_select;
  const bool mirrored = state.dump_settings.flip_horizontal == 'y';
  const bool planar = display::state.planar == 'y';
  const uint8_t pixels = static_cast<uint8_t>(geometry.pixels_per_byte);
  for (uint16_t byte = 0; byte < 256; ++byte) {
    uint8_t dots = static_cast<uint8_t>(byte);
    if (!planar) {
      dots = 0;
      for (uint8_t place = 0; place < pixels; ++place) {
        uint8_t shift = static_cast<uint8_t>((geometry.pixel_index_mask - place)
                                             << geometry.bpp_shift);
        uint8_t value =
            static_cast<uint8_t>(byte >> shift & geometry.pixel_value_mask);
        dots = static_cast<uint8_t>(dots << 1 | dot_for_pixel(value, select));
      }
    }
    // Mirrored, a byte's pixels come right to left; packed, its dots stand
    // in the low `pixels` bits.
    if (mirrored)
      dots = static_cast<uint8_t>(reversed_bits(dots) >> (8 - pixels));
    pixel_dots[byte] = dots;
  }
}

namespace {

// The dots of the planar row of `bytes` video bytes at `offset` into
// `dots`: a plane byte holds one bit of 8 pixels, and the dots are where
// all four planes agree with the selected colour (or, selecting by
// exception, where one differs); a colour above 15 no pixel has. Each plane
// is selected once and its bytes of the row read as a block, plane 3's
// straight into `dots`, and the four are compared in one pass.
void read_planar_row(uint16_t segment, uint16_t offset, uint16_t bytes,
                     uint8_t* dots) {
  const uint16_t port = display::state.gc_port;
  for (int8_t plane = kPlanes - 1; plane >= 0; --plane) {
    port_write_word(port, static_cast<uint16_t>(plane << 8 | kReadMapSelect));
    video_read_bytes(segment, offset,
                     plane == kPlanes - 1 ? dots : plane_bytes[plane], bytes);
  }
  const int8_t select = state.dump_settings.color_select;
  const uint8_t colour = static_cast<uint8_t>(select < 0 ? 0 - select : select);
  // Where a pixel differs from the colour: a dot when selecting by
  // exception, none when selecting the colour alone.
  const uint8_t flip = select > 0 ? 0xFF : 0;
  if (colour > 15) {
    for (uint16_t i = 0; i < bytes; ++i) dots[i] = static_cast<uint8_t>(~flip);
  } else {
    // Each plane's bits that differ from the colour's bit in that plane.
    const uint8_t wanted0 = colour & 1 ? 0xFF : 0;
    const uint8_t wanted1 = colour & 2 ? 0xFF : 0;
    const uint8_t wanted2 = colour & 4 ? 0xFF : 0;
    const uint8_t wanted3 = colour & 8 ? 0xFF : 0;
    for (uint16_t i = 0; i < bytes; ++i)
      dots[i] = static_cast<uint8_t>(
          ((dots[i] ^ wanted3) | (plane_bytes[2][i] ^ wanted2) |
           (plane_bytes[1][i] ^ wanted1) | (plane_bytes[0][i] ^ wanted0)) ^
          flip);
  }
  if (state.dump_settings.flip_horizontal != 'y') return;
  uint8_t* const copy = plane_bytes[0];
  for (uint16_t i = 0; i < bytes; ++i) copy[i] = dots[i];
  for (uint16_t i = 0; i < bytes; ++i)
    dots[bytes - 1 - i] = pixel_dots[copy[i]];
}

}  // namespace

void read_pixel_row(int16_t row, uint8_t* dots) {
  const DumpSettings& settings = state.dump_settings;
  const display::DisplayGeometry& geometry = display::state.display_geometry;
  if (settings.flip_vertical == 'y')
    row = static_cast<int16_t>(settings.y_high - (row - settings.y_low));
  const uint16_t segment = display::state.video_segment;
  const uint16_t start = display::state.scanline_table[row];
  const uint16_t shift = geometry.x_byte_shift;
  const uint16_t first = static_cast<uint16_t>(settings.x_low) >> shift;
  const uint16_t bytes = static_cast<uint16_t>(
      (static_cast<uint16_t>(settings.x_high) >> shift) - first + 1);
  if (display::state.planar == 'y') {
    read_planar_row(segment, static_cast<uint16_t>(start + first), bytes, dots);
    dots[bytes] = 0;
    return;
  }
  // Packed, the row's video bytes are read a block at a time, from the
  // right end when mirrored, and the dots of each byte's pixels come from
  // pixel_dots, the bytes of a block taken right to left when mirrored.
  const bool mirrored = settings.flip_horizontal == 'y';
  const uint8_t pixels = static_cast<uint8_t>(geometry.pixels_per_byte);
  const uint16_t row_start = static_cast<uint16_t>(start + first);
  uint8_t* const block = plane_bytes[0];
  uint8_t* out = dots;
  uint16_t bits = 0;
  uint8_t count = 0;
  for (uint16_t done = 0; done < bytes;) {
    uint16_t size = static_cast<uint16_t>(bytes - done);
    if (size > plane_bytes_size) size = plane_bytes_size;
    uint16_t from =
        mirrored ? static_cast<uint16_t>(bytes - done - size) : done;
    video_read_bytes(segment, static_cast<uint16_t>(row_start + from), block,
                     size);
    done = static_cast<uint16_t>(done + size);
    if (pixels == 8) {
      // A byte's 8 pixels make a whole byte of dots.
      for (uint16_t i = 0; i < size; ++i)
        out[i] = pixel_dots[block[mirrored ? size - 1 - i : i]];
      out += size;
      continue;
    }
    for (uint16_t i = 0; i < size; ++i) {
      uint8_t byte = block[mirrored ? size - 1 - i : i];
      bits = static_cast<uint16_t>(bits << pixels | pixel_dots[byte]);
      count = static_cast<uint8_t>(count + pixels);
      if (count == 8) {
        *out++ = static_cast<uint8_t>(bits);
        count = 0;
      }
    }
  }
  if (count != 0) *out++ = static_cast<uint8_t>(bits << (8 - count));
  *out = 0;
}

}  // namespace grafdump
