// Whether the screen pixel behind a printer dot prints: the window
// position is mirrored when a flip is set, the pixel's colour number is read
// straight from video memory in the layout of the mode set up (packed, or
// four bit planes read through the graphics controller's Read Map Select),
// and the colour selection decides. Nothing is cached between reads.
//
// A print samples every dot, so what stays the same over a printer row (the
// row's address, the packing, the segment and port, the flips, the colour
// selection) is taken once into a PixelRow and the caller's locals, and each
// read does only the video-memory work of its one pixel. The pixel read
// comes in two forms, packed and planar, which the caller chooses between
// once a row, so that each layout gets a loop of its own.
#ifndef PROGRAMS_RASTERPRINT_PIXEL_SAMPLING_H_
#define PROGRAMS_RASTERPRINT_PIXEL_SAMPLING_H_

#include <stdint.h>

#include "display/display_data.h"
#include "platform/video_adapter.h"
#include "programs/rasterprint/dump_data.h"

namespace grafdump {

constexpr uint8_t kReadMapSelect = 4;  // graphics controller register

// One screen row of the window and how its pixels are packed, from the
// mode's geometry and one scanline_table lookup.
struct PixelRow {
  uint16_t segment;       // video_segment
  uint16_t port;          // gc_port
  uint16_t start;         // offset of the row's first byte in video_segment
  uint16_t index_mask;    // pixel_index_mask: pixel's place in its byte
  uint8_t planar;         // 'y' or 'n'
  uint8_t x_byte_shift;   // column to byte column
  uint8_t bpp_shift;      // place to bit shift
  uint8_t value_mask;     // pixel_value_mask
};

// The screen row behind window row `row`, mirrored when flip_vertical is set.
inline PixelRow locate_pixel_row(int16_t row) {
  const DumpSettings& settings = state.dump_settings;
  const display::DisplayGeometry& geometry = display::state.display_geometry;
  if (settings.flip_vertical == 'y')
    row = static_cast<int16_t>(settings.y_high - (row - settings.y_low));
  uint16_t shifts = geometry.sample_shifts;
  PixelRow located;
  located.segment = display::state.video_segment;
  located.port = display::state.gc_port;
  located.start = display::state.scanline_table[row];
  located.index_mask = geometry.pixel_index_mask;
  located.planar = display::state.planar;
  located.x_byte_shift = static_cast<uint8_t>(shifts & 0xFF);
  located.bpp_shift = static_cast<uint8_t>(shifts >> 8);
  located.value_mask = geometry.pixel_value_mask;
  return located;
}

// The screen column behind window column `column`, mirrored when
// flip_horizontal is set.
inline uint16_t screen_column(int16_t column) {
  const DumpSettings& settings = state.dump_settings;
  if (settings.flip_horizontal == 'y')
    column = static_cast<int16_t>(settings.x_high - (column - settings.x_low));
  return static_cast<uint16_t>(column);
}

// The two layouts of a pixel row, which read_pixel takes as a third
// argument, chosen once a row.
struct PackedLayout {};
struct PlanarLayout {};

// The colour number of the pixel at screen column `column` of `row`, read
// from video memory now: from its byte in a packed row, or from one bit of
// each plane in a planar row, selecting planes 3, 2, 1 and 0 in turn and
// leaving Read Map Select at plane 0.
uint8_t read_pixel(const PixelRow& row, uint16_t column, PackedLayout);
uint8_t read_pixel(const PixelRow& row, uint16_t column, PlanarLayout);

// 1 when a pixel of colour `value` prints a dot under color_select
// `select`: c > 0 prints colour c alone, 0 every colour but 0, and -c every
// colour but c (colour 0 included).
inline uint8_t dot_for_pixel(uint8_t value, int8_t select) {
  uint8_t match = select < 0 ? static_cast<uint8_t>(0 - select)
                             : static_cast<uint8_t>(select);
  uint8_t matched = value == match;
  return select > 0 ? matched : static_cast<uint8_t>(matched ^ 1);
}

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_PIXEL_SAMPLING_H_
