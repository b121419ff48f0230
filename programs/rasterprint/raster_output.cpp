// Raster rows for the printer. The horizontal scale starts every printer
// row at the start of its cycle so the extra columns fall in the same
// places on every row; the vertical scale runs on over the whole window.
// So every printer row that one screen row makes is the same: it is built
// once, from the row's dots read once, and sent again for each copy.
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
  if (bios_print_characters(printer, bytes, count) & kPrinterFailing) {
    display::state.error_code = kPrinterFailed;
    display::report_error();
  }
}

namespace {

// The row being filled while it fills: the dots not yet in a whole byte
// (the last `count` bits of `bits`) and the place of the next whole byte,
// kept out of memory until the row closes and row_buffer, dot_mask and
// row_position take them.
struct DotCursor {
  uint32_t bits;
  uint8_t count;
  uint16_t position;
};

// Up to this many copies of a column go through `bits` by a shift; more
// fill whole bytes.
constexpr uint16_t kShiftedCopies = 24;

// Writes `copies` dots of value `dot` (0 or 1).
inline void put_dots(uint8_t dot, uint16_t copies, DotCursor* cursor) {
  if (copies <= kShiftedCopies) {
    cursor->bits = cursor->bits << copies | ((uint32_t{1} << copies) - 1) * dot;
    cursor->count = static_cast<uint8_t>(cursor->count + copies);
    while (cursor->count >= 8) {
      cursor->count = static_cast<uint8_t>(cursor->count - 8);
      row_buffer[cursor->position++] =
          static_cast<uint8_t>(cursor->bits >> cursor->count);
    }
    return;
  }
  const uint8_t fill = static_cast<uint8_t>(0 - dot);
  const uint8_t head = static_cast<uint8_t>(8 - cursor->count);
  row_buffer[cursor->position++] =
      static_cast<uint8_t>(cursor->bits << head | (fill >> cursor->count));
  copies = static_cast<uint16_t>(copies - head);
  for (uint16_t whole = copies >> 3; whole != 0; --whole)
    row_buffer[cursor->position++] = fill;
  cursor->count = static_cast<uint8_t>(copies & 7);
  cursor->bits = fill;
}

// The columns of the window from current_column until the row closes, each
// emitted its copies and its extra copy when one falls due, from the dots
// in window_dots.
void scale_columns(DotCursor* cursor) {
  AxisScale* scale = &state.dump_settings.x_scale;
  const int16_t x_high = state.dump_settings.x_high;
  const uint16_t copies = scale->copies;
  // Without a remainder no column gets an extra copy and the cycle's
  // counters decide nothing, so they are left alone.
  const bool spread = scale->remainder != 0;
  const int16_t x_low = state.dump_settings.x_low;
  const uint16_t last = static_cast<uint16_t>(x_high - x_low);
  uint16_t place = static_cast<uint16_t>(state.current_column - x_low);
  for (;;) {
    uint16_t dots = copies;
    if (spread && extra_copy_due(scale)) ++dots;
    uint8_t dot = window_dots[place >> 3] >> (7 - (place & 7)) & 1;
    put_dots(dot, dots, cursor);
    if (place >= last || cursor->position >= row_dot_limit) break;
    ++place;
    if (spread) next_axis_unit(scale);
  }
  state.current_column = static_cast<int16_t>(x_low + place);
}

}  // namespace

namespace {

// ESC "*b", the decimal digits of the row's byte count (row_position + 1,
// without the blanks in front) and "W", ending right before row_buffer.
// Every printer row of a print has the same count, so the command is made
// when the count is not the one the last command names.
void make_row_header() {
  const uint16_t count = static_cast<uint16_t>(state.row_position + 1);
  if (count == state.row_header_count) return;
  const char* const number_field = display::state.number_field;
  display::state.quiet_format = 'y';
  display::format_number(static_cast<int16_t>(count));
  display::state.quiet_format = 'n';
  uint8_t first = kFirstCountDigit;
  while (number_field[first] == ' ') ++first;
  const uint8_t length =
      static_cast<uint8_t>(sizeof kRowStart + (kFieldWidth - first) + 1);
  uint8_t* header = row_buffer - length;
  for (uint8_t i = 0; i < sizeof kRowStart; ++i) *header++ = kRowStart[i];
  while (first < kFieldWidth)
    *header++ = static_cast<uint8_t>(number_field[first++]);
  *header = kDataFollows;
  state.row_header_length = length;
  state.row_header_count = count;
}

}  // namespace

// At one copy a column the window's dots are the row's, read straight into
// row_buffer; the row limit lies beyond the widest window.
void fill_row_dots() {
  restart_axis_cycle(&state.dump_settings.x_scale);
  const AxisScale& scale = state.dump_settings.x_scale;
  const int16_t x_low = state.dump_settings.x_low;
  const int16_t x_high = state.dump_settings.x_high;
  if (scale.copies == 1 && scale.remainder == 0) {
    read_pixel_row(state.current_row, row_buffer);
    uint16_t width = static_cast<uint16_t>(x_high - x_low + 1);
    state.row_position = width >> 3;
    state.dot_mask = static_cast<uint8_t>(0x80 >> (width & 7));
    state.current_column = x_high;
    return;
  }
  read_pixel_row(state.current_row, window_dots);
  state.current_column = x_low;
  DotCursor cursor = {0, 0, 0};
  scale_columns(&cursor);
  row_buffer[cursor.position] =
      static_cast<uint8_t>(cursor.bits << (8 - cursor.count));
  state.row_position = cursor.position;
  state.dot_mask = static_cast<uint8_t>(0x80 >> cursor.count);
}

// The row's transfer command stands right before its data, so the two go
// out in one call, once the row is built.
void print_raster_row() {
  if (state.row_ready != 'y') {
    fill_row_dots();
    make_row_header();
    state.row_ready = 'y';
  }
  const uint8_t header = state.row_header_length;
  send_to_printer(row_buffer - header,
                  static_cast<uint16_t>(header + state.row_position + 1));
}

void print_screen() {
  AxisScale* scale = &state.dump_settings.y_scale;
  prepare_pixel_dots();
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
    state.row_ready = 'n';
    next_axis_unit(scale);
  }
}

}  // namespace grafdump
