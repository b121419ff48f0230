// Integer aspect scaling of one axis: every source unit (a screen column in
// a printer row, or a screen row of the window) is emitted `copies` times,
// and the `remainder` extra copies of each cycle of `old_units` units are
// spread evenly over the cycle, so a cycle emits exactly `new_units`.
//
// A loop over an axis uses it as
//   for each unit: emit it `copies` times (counting with copy_count);
//                  if extra_copy_due, emit it once more;
//                  if it was not the last unit, next_axis_unit.
#ifndef PROGRAMS_RASTERPRINT_AXIS_SCALE_H_
#define PROGRAMS_RASTERPRINT_AXIS_SCALE_H_

#include <stdint.h>

namespace grafdump {

struct AxisScale {
  uint16_t old_units;     // source units per cycle, 1..1024
  uint16_t new_units;     // units emitted per cycle, old_units..1024
  uint16_t copies;        // new_units / old_units
  uint16_t remainder;     // new_units mod old_units: extra copies per cycle
  uint16_t period;        // units between extra copies
  uint16_t half_period;   // place of the first extra copy in a cycle
  uint16_t unit_count;    // units finished in the current cycle
  uint16_t copy_count;    // copies of the current unit made so far
  uint16_t extras_used;   // extra copies made in the current cycle
  uint16_t period_count;  // units counted since the last extra copy
  uint16_t countdown;     // units still to pass before the first extra copy
};

// The 1 to 1 scale both axes have at load.
constexpr AxisScale kOneToOne = {
    .old_units = 1,
    .new_units = 1,
    .copies = 1,
    .remainder = 0,
    .period = 0,
    .half_period = 0,
    .unit_count = 0,
    .copy_count = 0,
    .extras_used = 0,
    .period_count = 0,
    .countdown = 0,
};

// Sets the ratio `old_units` to `new_units` (1..1024, new_units not below
// old_units). With a remainder it also places the extra copies: every
// `period` units from place `half_period` of the cycle (counting from 1),
// and starts the countdown. The other counters are left as they are.
void set_axis_ratio(AxisScale* scale, uint16_t old_units, uint16_t new_units);

// Puts the counters back to the start of a cycle, as set_axis_ratio left
// them, so that a new run over the axis places its extra copies alike.
void restart_axis_cycle(AxisScale* scale);

// Whether the unit in hand gets its one extra copy; advances the spread.
bool extra_copy_due(AxisScale* scale);

// Counts the unit in hand as finished and begins a new cycle after the
// cycle's last unit.
void next_axis_unit(AxisScale* scale);

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_AXIS_SCALE_H_
