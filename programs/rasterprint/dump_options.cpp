// Option scanning over the copied command tail. The scan only moves
// forward; a missing value closes the value gate (see option_values.h), so
// after it every value reads as 0 and leftover digits end the scan with 443.
#include "programs/rasterprint/dump_options.h"

#include "display/console.h"
#include "display/modes.h"
#include "display/option_values.h"

DumpSettings dump_settings = kLoadSettings;
const uint8_t* scan_position = nullptr;

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
constexpr uint16_t kNoEqualsSign = 443;
constexpr int16_t kFarEdge = 32000;  // cut to the screen's edge later
constexpr int16_t kLargestRatio = 1024;

bool ends_keyword(uint8_t character) {
  return character == ';' || character == '\\' ||
         (character < kBlank && character != kTab);
}

int16_t positive_or(int16_t value, int16_t otherwise) {
  return value > 0 ? value : otherwise;
}

void set_window(int16_t first_value) {
  dump_settings.x_low = positive_or(first_value, 0);
  dump_settings.y_low = positive_or(parse_number(&scan_position), 0);
  dump_settings.x_high = positive_or(parse_number(&scan_position), kFarEdge);
  dump_settings.y_high = positive_or(parse_number(&scan_position), kFarEdge);
}

void set_color(int16_t value) {
  dump_settings.color_select =
      number_missing == 'n' ? static_cast<int8_t>(value & 0xFF) : 0;
}

void set_port(int16_t value) {
  if (value <= 1)
    dump_settings.printer_number = 0;
  else if (value >= 3)
    dump_settings.printer_number = 2;
  else
    dump_settings.printer_number = static_cast<uint16_t>(value - 1);
}

// A negative new value flips an axis and counts as its size; the third
// value's sign flips the rows and the fourth's the columns.
uint16_t new_ratio_value(int16_t value, uint16_t old_units, uint8_t* flip) {
  if (value < 0) {
    *flip = 'y';
    value = static_cast<int16_t>(0 - value);
  }
  uint16_t new_units = clamp_ratio_value(value);
  return new_units < old_units ? old_units : new_units;
}

void set_aspect(int16_t first_value) {
  int16_t second_value = parse_number(&scan_position);
  int16_t third_value = parse_number(&scan_position);
  int16_t fourth_value = parse_number(&scan_position);
  uint16_t x_old = clamp_ratio_value(first_value);
  uint16_t y_old = clamp_ratio_value(second_value);
  uint16_t x_new =
      new_ratio_value(third_value, x_old, &dump_settings.flip_vertical);
  uint16_t y_new =
      new_ratio_value(fourth_value, y_old, &dump_settings.flip_horizontal);
  set_axis_ratio(&dump_settings.y_scale, y_old, y_new);
  set_axis_ratio(&dump_settings.x_scale, x_old, x_new);
}

// Moves `low` and `high` inside 0..`last`, ordered.
void cut_axis(int16_t* low, int16_t* high, int16_t last) {
  if (*low < 0) *low = 0;
  for (;;) {
    if (*high > last) *high = last;
    if (*high >= *low) return;
    int16_t swapped = *low;
    *low = *high;
    *high = swapped;
  }
}

}  // namespace

void find_option_value() {
  while (*scan_position != '=') {
    if (ends_keyword(*scan_position)) {
      error_code = kNoEqualsSign;
      report_error();
      return;
    }
    ++scan_position;
  }
  ++scan_position;
  while (*scan_position == kBlank || *scan_position == kTab) ++scan_position;
}

uint8_t next_option_keyword() {
  for (;;) {
    uint8_t character = *scan_position;
    if (character == '\\' || character == ';') return 0;
    if (character == kTab || character == kBlank || character == ',') {
      ++scan_position;
      continue;
    }
    if (character < kBlank) return 0;
    find_option_value();
    return to_upper_letter(character);
  }
}

void parse_dump_options() {
  for (;;) {
    uint8_t letter = next_option_keyword();
    if (letter == 0) return;
    int16_t first_value = parse_number(&scan_position);
    switch (letter) {
      case 'W': set_window(first_value); break;
      case 'C': set_color(first_value); break;
      case 'P': set_port(first_value); break;
      case 'A': set_aspect(first_value); break;
      default: break;
    }
  }
}

uint16_t clamp_ratio_value(int16_t value) {
  return value >= 1 && value <= kLargestRatio ? static_cast<uint16_t>(value)
                                              : 1;
}

void normalise_window() {
  cut_axis(&dump_settings.x_low, &dump_settings.x_high,
           static_cast<int16_t>(display_geometry.max_x));
  cut_axis(&dump_settings.y_low, &dump_settings.y_high,
           static_cast<int16_t>(display_geometry.max_y));
  uint16_t shift = display_geometry.x_byte_shift;
  uint16_t per_byte = display_geometry.pixels_per_byte;
  dump_settings.x_low =
      static_cast<int16_t>((dump_settings.x_low >> shift) << shift);
  dump_settings.x_high = static_cast<int16_t>(
      (((dump_settings.x_high + per_byte) >> shift) << shift) - 1);
}
