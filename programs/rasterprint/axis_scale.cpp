// The spread of extra copies over a cycle of source units. The extra copies
// of a cycle stand `period` units apart from place `half_period`; where the
// widest spacing would leave some of them outside the cycle the spacing is
// narrowed, so every cycle emits exactly its new_units.
#include "programs/rasterprint/axis_scale.h"

namespace grafdump {

void set_axis_ratio(AxisScale* scale, uint16_t old_units, uint16_t new_units) {
  scale->old_units = old_units;
  scale->new_units = new_units;
  scale->copies = new_units / old_units;
  scale->remainder = new_units % old_units;
  if (scale->remainder == 0) return;
  uint16_t period = old_units / scale->remainder + 1;
  uint16_t half_period = period / 2;
  uint32_t last_place = half_period + uint32_t{scale->remainder - 1u} * period;
  if (last_place > old_units) {
    period = old_units / scale->remainder;
    half_period = period / 2;
  }
  scale->period = period;
  scale->half_period = half_period;
  scale->countdown = half_period;
}

void restart_axis_cycle(AxisScale* scale) {
  scale->unit_count = 0;
  scale->copy_count = 0;
  scale->extras_used = 0;
  scale->period_count = 0;
  scale->countdown = scale->half_period;
}

bool extra_copy_due(AxisScale* scale) {
  if (scale->half_period != 0 && scale->countdown != 0) {
    --scale->countdown;
    if (scale->countdown != 0) return false;
    scale->period_count = scale->period;
  }
  ++scale->period_count;
  if (scale->period_count < scale->period) return false;
  scale->period_count = 0;
  if (scale->extras_used >= scale->remainder) return false;
  ++scale->extras_used;
  return true;
}

void next_axis_unit(AxisScale* scale) {
  scale->copy_count = 0;
  ++scale->unit_count;
  if (scale->unit_count < scale->old_units) return;
  restart_axis_cycle(scale);
}

}  // namespace grafdump
