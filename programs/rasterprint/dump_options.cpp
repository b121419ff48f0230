// Option scanning over the copied command tail. The scan only moves
// forward; a missing value closes the value gate (see option_values.h), so
// after it every value reads as 0 and leftover digits end the scan with 443.
#include "programs/rasterprint/dump_options.h"

#include "display/console.h"
#include "display/display_data.h"
#include "display/option_values.h"
#include "programs/rasterprint/dump_data.h"
#include "programs/rasterprint/error_codes.h"

namespace grafdump {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
// Stands in for a missing far corner. cut_axis brings it down to the last pixel once the mode is
// known.
constexpr int16_t kFarEdge = 32000;  // cut to the screen's edge later
constexpr int16_t kLargestRatio = 1024;

// A carriage return counts as an end, so the search for '=' cannot leave the command line. Tabs
// and blanks do not, so they may stand before the '='.
bool ends_keyword(uint8_t character) {
  return character == ';' || character == '\\' ||
         (character < kBlank && character != kTab);
}

// Zero and negative values take the fallback too: WINDOW=10 gives 10,0 to 32000,32000.
int16_t positive_or(int16_t value, int16_t otherwise) {
  return value > 0 ? value : otherwise;
}

// The next value at the scan position.
int16_t next_value() { return display::parse_number(&state.scan_position); }

void set_window(int16_t first_value) {
  DumpSettings& settings = state.dump_settings;
  settings.x_low = positive_or(first_value, 0);
  settings.y_low = positive_or(next_value(), 0);
  settings.x_high = positive_or(next_value(), kFarEdge);
  settings.y_high = positive_or(next_value(), kFarEdge);
}

void set_color(int16_t value) {
  // A missing value selects 0, every colour but 0. Otherwise the low byte is taken as signed, so
  // 200 becomes -56.
  state.dump_settings.color_select = display::state.number_missing == 'n'
                                         ? static_cast<int8_t>(value & 0xFF)
                                         : 0;
}

void set_port(int16_t value) {
  uint16_t& printer_number = state.dump_settings.printer_number;
  // Ports 1 to 3 become BIOS printers 0 to 2, and values outside that range go to the nearer end.
  if (value <= 1)
    printer_number = 0;
  else if (value >= 3)
    printer_number = 2;
  else
    printer_number = static_cast<uint16_t>(value - 1);
}

// A negative new value flips an axis and counts as its size; the third
// value's sign flips the rows and the fourth's the columns.
uint16_t new_ratio_value(int16_t value, uint16_t old_units, uint8_t* flip) {
  if (value < 0) {
    *flip = 'y';
    value = static_cast<int16_t>(0 - value);
  }
  uint16_t new_units = clamp_ratio_value(value);
  // The new size never falls below the old, so an axis can grow but not shrink: 3 to 2 is stored
  // as 3 to 3.
  return new_units < old_units ? old_units : new_units;
}

void set_aspect(int16_t first_value) {
  DumpSettings& settings = state.dump_settings;
  // Each call moves the scan on, so these reads must keep the order Xold, Yold, Xnew, Ynew.
  int16_t second_value = next_value();
  int16_t third_value = next_value();
  int16_t fourth_value = next_value();
  uint16_t x_old = clamp_ratio_value(first_value);
  uint16_t y_old = clamp_ratio_value(second_value);
  uint16_t x_new = new_ratio_value(third_value, x_old, &settings.flip_vertical);
  uint16_t y_new =
      new_ratio_value(fourth_value, y_old, &settings.flip_horizontal);
  set_axis_ratio(&settings.y_scale, y_old, y_new);
  set_axis_ratio(&settings.x_scale, x_old, x_new);
}

// Moves `low` and `high` inside 0..`last`, ordered.
void cut_axis(int16_t* low, int16_t* high, int16_t last) {
  if (*low < 0) *low = 0;
  // At most one swap is needed. With low 400, high 100 and last 319, the swap gives 100 and 400,
  // and the second pass cuts 400 to 319.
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
  while (*state.scan_position != '=') {
    if (ends_keyword(*state.scan_position)) {
      display::state.error_code = kNoEqualsSign;
      display::report_error();
      return;
    }
    ++state.scan_position;
  }
  ++state.scan_position;
  while (*state.scan_position == kBlank || *state.scan_position == kTab)
    ++state.scan_position;
}

uint8_t next_option_keyword() {
  for (;;) {
    uint8_t character = *state.scan_position;
    if (character == '\\' || character == ';') return 0;
    // Tab is below kBlank, so it has to be skipped before the control-character test, which would
    // end the options.
    if (character == kTab || character == kBlank || character == ',') {
      ++state.scan_position;
      continue;
    }
    if (character < kBlank) return 0;
    // The letter is returned even when no '=' is found; print_window checks error_code before
    // printing.
    find_option_value();
    return display::to_upper_letter(character);
  }
}

void parse_dump_options() {
  for (;;) {
    uint8_t letter = next_option_keyword();
    if (letter == 0) return;
    // Read for unknown letters as well, so their first value is stepped over.
    int16_t first_value = next_value();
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
  // Out of range gives 1, not the nearer limit: 2000 becomes 1.
  return value >= 1 && value <= kLargestRatio ? static_cast<uint16_t>(value)
                                              : 1;
}

void normalise_window() {
  // The geometry must already be that of the current mode, so setup_display comes first.
  const display::DisplayGeometry& geometry = display::state.display_geometry;
  DumpSettings& settings = state.dump_settings;
  cut_axis(&settings.x_low, &settings.x_high,
           static_cast<int16_t>(geometry.max_x));
  cut_axis(&settings.y_low, &settings.y_high,
           static_cast<int16_t>(geometry.max_y));
  uint16_t shift = geometry.x_byte_shift;
  uint16_t per_byte = geometry.pixels_per_byte;
  // With 8 pixels a byte and shift 3, columns 13 to 21 widen to 8 to 23. Rows need no alignment.
  settings.x_low = static_cast<int16_t>((settings.x_low >> shift) << shift);
  settings.x_high = static_cast<int16_t>(
      (((settings.x_high + per_byte) >> shift) << shift) - 1);
}

}  // namespace grafdump
