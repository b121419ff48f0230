// Raster rows for the printer. The horizontal scale starts every printer
// row at the start of its cycle so the extra columns fall in the same
// places on every row; the vertical scale runs on over the whole window.
#include "programs/rasterprint/raster_output.h"

#include "display/console.h"
#include "platform/printers.h"
#include "programs/rasterprint/axis_scale.h"
#include "programs/rasterprint/dump_options.h"
#include "programs/rasterprint/pixel_sampling.h"

uint8_t row_buffer[row_buffer_size];
uint16_t row_position = 0;
uint8_t dot_mask = 0x80;
int16_t current_row = 0;
int16_t current_column = 0;

namespace {

constexpr uint8_t kRowStart[3] = {27, '*', 'b'};
constexpr uint8_t kDataFollows = 'W';
constexpr uint8_t kPrinterFailing = kPrinterTimeOut | kPrinterIoError;

// number_field holds six characters; a row count has at most three digits.
constexpr uint8_t kFirstCountDigit = 3;
constexpr uint8_t kFieldWidth = 6;

bool printer_failed() { return error_code == kPrinterFailed; }

}  // namespace

void send_to_printer(const uint8_t* bytes, uint16_t count) {
  uint8_t printer = static_cast<uint8_t>(dump_settings.printer_number);
  for (uint16_t sent = 0; sent < count; ++sent) {
    if (bios_print_character(printer, bytes[sent]) & kPrinterFailing) {
      error_code = kPrinterFailed;
      report_error();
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
inline void put_dot(const PixelRow& row, uint16_t column, int8_t select,
                    DotCursor* cursor) {
  uint8_t dot = dot_for_pixel(read_pixel(row, column), select);
  cursor->byte = static_cast<uint8_t>(cursor->byte | (cursor->mask & (0 - dot)));
  cursor->mask = static_cast<uint8_t>(cursor->mask >> 1);
  if (cursor->mask == 0) {
    row_buffer[cursor->position] = cursor->byte;
    ++cursor->position;
    cursor->byte = 0;
    cursor->mask = 0x80;
  }
}

}  // namespace

void fill_row_dots() {
  AxisScale* scale = &dump_settings.x_scale;
  restart_axis_cycle(scale);
  const PixelRow row = locate_pixel_row(current_row);
  const int8_t select = dump_settings.color_select;
  const int16_t x_high = dump_settings.x_high;
  const uint16_t copies = scale->copies;
  DotCursor cursor = {row_buffer[row_position], dot_mask, row_position};
  int16_t column = current_column;
  for (;;) {
    uint16_t screen_x = screen_column(column);
    for (uint16_t copy = 0; copy < copies; ++copy)
      put_dot(row, screen_x, select, &cursor);
    scale->copy_count = copies;
    if (extra_copy_due(scale)) put_dot(row, screen_x, select, &cursor);
    if (column >= x_high || cursor.position >= row_dot_limit) break;
    ++column;
    next_axis_unit(scale);
  }
  row_buffer[cursor.position] = cursor.byte;
  row_position = cursor.position;
  dot_mask = cursor.mask;
  current_column = column;
}

void print_raster_row() {
  send_to_printer(kRowStart, sizeof kRowStart);
  if (printer_failed()) return;
  dot_mask = 0x80;
  current_column = dump_settings.x_low;
  row_position = 0;
  row_buffer[0] = 0;
  fill_row_dots();

  uint16_t count = row_position + 1;
  quiet_format = 'y';
  format_number(static_cast<int16_t>(count));
  quiet_format = 'n';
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
  AxisScale* scale = &dump_settings.y_scale;
  current_row = dump_settings.y_low;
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
    if (current_row >= dump_settings.y_high) return;
    ++current_row;
    next_axis_unit(scale);
  }
}
