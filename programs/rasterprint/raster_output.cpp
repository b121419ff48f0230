// Raster rows for the printer. The horizontal scale starts every printer
// row at the start of its cycle so the extra columns fall in the same
// places on every row; the vertical scale runs on over the whole window.
#include "programs/rasterprint/raster_output.h"

#include "display/console.h"
#include "display/display_data.h"
#include "platform/printers.h"
#include "programs/rasterprint/axis_scale.h"
#include "programs/rasterprint/dump_data.h"
#include "programs/rasterprint/error_codes.h"
#include "programs/rasterprint/pixel_sampling.h"

namespace grafdump {
namespace {

constexpr uint8_t kRowStart[3] = {27, '*', 'b'};
constexpr uint8_t kDataFollows = 'W';
constexpr uint8_t kPrinterFailing = kPrinterTimeOut | kPrinterIoError;

// number_field holds six characters; a row count has at most three digits.
constexpr uint8_t kFirstCountDigit = 3;
constexpr uint8_t kFieldWidth = 6;

bool printer_failed() { return display::state.error_code == kPrinterFailed; }

}  // namespace

void send_to_printer(const uint8_t* bytes, uint16_t count) {
  uint8_t printer = static_cast<uint8_t>(state.dump_settings.printer_number);
  for (uint16_t sent = 0; sent < count; ++sent) {
    if (bios_print_character(printer, bytes[sent]) & kPrinterFailing) {
      display::state.error_code = kPrinterFailed;
      display::report_error();
      return;
    }
  }
}

namespace {

// The row being filled while it fills: the byte in hand, the bit receiving
// the next dot and the byte's place, kept out of memory until the row
// closes and row_buffer, dot_mask and row_position take them.
struct DotCursor {
  uint8_t byte;
  uint8_t mask;
  uint16_t position;
};

// Samples screen column `column` of `row` and writes its dot.
template <typename Layout>
inline void put_dot(const PixelRow& row, uint16_t column, int8_t select,
                    DotCursor* cursor) {
  uint8_t dot = dot_for_pixel(read_pixel(row, column, Layout{}), select);
  cursor->byte = static_cast<uint8_t>(cursor->byte | (cursor->mask & (0 - dot)));
  cursor->mask = static_cast<uint8_t>(cursor->mask >> 1);
  if (cursor->mask == 0) {
    row_buffer[cursor->position] = cursor->byte;
    ++cursor->position;
    cursor->byte = 0;
    cursor->mask = 0x80;
  }
}

// The columns of `row` from current_column until the row closes, each
// emitted its copies and its extra copy when one falls due, every dot read
// in `Layout`.
template <typename Layout>
void fill_columns(const PixelRow& row, DotCursor* cursor) {
  AxisScale* scale = &state.dump_settings.x_scale;
  const int8_t select = state.dump_settings.color_select;
  const int16_t x_high = state.dump_settings.x_high;
  const uint16_t copies = scale->copies;
  // Without a remainder no column gets an extra copy and the cycle's
  // counters decide nothing, so they are left alone.
  const bool spread = scale->remainder != 0;
  // The screen column moves with the window column, backwards when mirrored.
  const uint16_t step = state.dump_settings.flip_horizontal == 'y' ? 0xFFFF : 1;
  int16_t column = state.current_column;
  uint16_t screen_x = screen_column(column);
  for (;;) {
    uint16_t dots = copies;
    if (spread && extra_copy_due(scale)) ++dots;
    do put_dot<Layout>(row, screen_x, select, cursor);  // copies is at least 1
    while (--dots != 0);
    if (column >= x_high || cursor->position >= row_dot_limit) break;
    ++column;
    screen_x = static_cast<uint16_t>(screen_x + step);
    if (spread) next_axis_unit(scale);
  }
  state.current_column = column;
}

}  // namespace

// The layout is chosen once a row, so that each layout's loop is compiled
// on its own.
void fill_row_dots() {
  restart_axis_cycle(&state.dump_settings.x_scale);
  const PixelRow row = locate_pixel_row(state.current_row);
  DotCursor cursor = {row_buffer[state.row_position], state.dot_mask,
                      state.row_position};
  if (row.planar == 'y')
    fill_columns<PlanarLayout>(row, &cursor);
  else
    fill_columns<PackedLayout>(row, &cursor);
  row_buffer[cursor.position] = cursor.byte;
  state.row_position = cursor.position;
  state.dot_mask = cursor.mask;
}

void print_raster_row() {
  send_to_printer(kRowStart, sizeof kRowStart);
  if (printer_failed()) return;
  state.dot_mask = 0x80;
  state.current_column = state.dump_settings.x_low;
  state.row_position = 0;
  row_buffer[0] = 0;
  fill_row_dots();

  uint16_t count = state.row_position + 1;
  const char* const number_field = display::state.number_field;
  display::state.quiet_format = 'y';
  display::format_number(static_cast<int16_t>(count));
  display::state.quiet_format = 'n';
  uint8_t first = kFirstCountDigit;
  while (number_field[first] == ' ') ++first;
  send_to_printer(reinterpret_cast<const uint8_t*>(number_field) + first,
                  kFieldWidth - first);
  if (printer_failed()) return;
  send_to_printer(&kDataFollows, 1);
  if (printer_failed()) return;
  send_to_printer(row_buffer, count);
}

void print_screen() {
  AxisScale* scale = &state.dump_settings.y_scale;
  state.current_row = state.dump_settings.y_low;
  for (;;) {
    for (scale->copy_count = 0; scale->copy_count < scale->copies;
         ++scale->copy_count) {
      print_raster_row();
      if (printer_failed()) return;
    }
    if (extra_copy_due(scale)) {
      print_raster_row();
      if (printer_failed()) return;
    }
    if (state.current_row >= state.dump_settings.y_high) return;
    ++state.current_row;
    next_axis_unit(scale);
  }
}

}  // namespace grafdump
