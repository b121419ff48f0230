// The spread of extra copies over a cycle: how often each source unit of a
// cycle is emitted for a ratio, and that every cycle emits exactly the new
// size, cycle after cycle.
#include "programs/rasterprint/axis_scale.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using grafdump::AxisScale;
using grafdump::extra_copy_due;
using grafdump::kOneToOne;
using grafdump::next_axis_unit;
using grafdump::restart_axis_cycle;
using grafdump::set_axis_ratio;

// Emissions of each unit over `cycles` cycles, as a loop over an axis
// makes them.
std::vector<int> emissions(uint16_t old_units, uint16_t new_units, int cycles) {
  // Setting the ratio leaves the scale on its first unit, so next_axis_unit runs before units 1, 2
  // and so on but not before unit 0. A unit is emitted `copies` times, plus once more when
  // extra_copy_due says so: 3 to 5 gives 2, 1, 2.
  AxisScale scale = kOneToOne;
  set_axis_ratio(&scale, old_units, new_units);
  std::vector<int> counts;
  for (int unit = 0; unit < old_units * cycles; ++unit) {
    if (unit > 0) next_axis_unit(&scale);
    int count = scale.copies;
    if (extra_copy_due(&scale)) ++count;
    counts.push_back(count);
  }
  return counts;
}

struct ScaleCase {
  uint16_t old_units;
  uint16_t new_units;
  // Holds old_units entries that add up to new_units, as 2 + 1 + 2 = 5 for 3 to 5.
  std::vector<int> per_unit;  // one cycle
};

const ScaleCase kScaleCases[] = {
    {1, 1, {1}},
    {1, 3, {3}},
    {2, 3, {2, 1}},
    {3, 4, {1, 2, 1}},
    {3, 5, {2, 1, 2}},
    {4, 7, {2, 2, 2, 1}},
    {5, 7, {2, 1, 1, 2, 1}},
    {10, 13, {1, 2, 1, 1, 1, 2, 1, 1, 1, 2}},
    {10, 19, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
    {2, 4, {2, 2}},
    {4, 4, {1, 1, 1, 1}},
};

TEST(AspectScale, EachUnitOfACycleIsEmittedAsTheRatioPlacesIt) {
  for (const ScaleCase& c : kScaleCases) {
    std::vector<int> expected;
    // Three cycles are compared in one run, so state left over at the end of a cycle would show as
    // a shifted pattern in the next.
    for (int cycle = 0; cycle < 3; ++cycle)
      expected.insert(expected.end(), c.per_unit.begin(), c.per_unit.end());
    EXPECT_EQ(emissions(c.old_units, c.new_units, 3), expected)
        << c.old_units << " to " << c.new_units;
  }
}

TEST(AspectScale, EveryCycleEmitsExactlyTheNewSize) {
  const uint16_t olds[] = {1, 2, 3, 7, 10, 31, 64, 100, 333, 512, 1000, 1024};
  for (uint16_t old_units : olds) {
    for (uint16_t new_units = old_units; new_units <= 1024; ++new_units) {
      // The first old_units entries are one cycle and the rest the other; they are summed apart so
      // that a surplus in one cannot hide a shortage in the other.
      std::vector<int> counts = emissions(old_units, new_units, 2);
      int first = 0, second = 0;
      for (int i = 0; i < old_units; ++i) {
        first += counts[i];
        second += counts[old_units + i];
      }
      ASSERT_EQ(first, new_units) << old_units << " to " << new_units;
      ASSERT_EQ(second, new_units) << old_units << " to " << new_units;
    }
  }
}

TEST(AspectScale, RestartingACyclePlacesTheExtrasAlike) {
  AxisScale scale = kOneToOne;
  set_axis_ratio(&scale, 2, 3);
  std::vector<bool> first_run, second_run;
  for (std::vector<bool>* run : {&first_run, &second_run}) {
    restart_axis_cycle(&scale);
    // Five units of a two-unit cycle stop on the first unit of the third cycle, so the second run
    // finds the scale part way through and depends on the restart.
    for (int unit = 0; unit < 5; ++unit) {
      if (unit > 0) next_axis_unit(&scale);
      run->push_back(extra_copy_due(&scale));
    }
  }
  EXPECT_EQ(first_run, second_run);
  EXPECT_EQ(first_run, (std::vector<bool>{true, false, true, false, true}));
}

TEST(AspectScale, ALaterRatioWithoutRemainderHasNoExtras) {
  AxisScale scale = kOneToOne;
  set_axis_ratio(&scale, 2, 3);
  // 2 to 3 has a remainder of 1 to spread and 2 to 4 has none, so this fails if the first ratio's
  // remainder outlives it.
  set_axis_ratio(&scale, 2, 4);
  for (int unit = 0; unit < 6; ++unit) {
    if (unit > 0) next_axis_unit(&scale);
    EXPECT_FALSE(extra_copy_due(&scale)) << unit;
  }
}

}  // namespace
