// The number field: every 16-bit value right-aligned in six places with
// its sign directly before the first digit.
#include "display/console.h"

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "display/display_data.h"

namespace {

// Formats with quiet_format at 'y', which fills number_field without printing, so no machine is
// needed. The flag goes back to 'n' because the state is shared.
std::string field_of(int16_t value) {
  display::state.quiet_format = 'y';
  display::format_number(value);
  display::state.quiet_format = 'n';
  // The '$' directly after the six places ends the field for printing.
  EXPECT_EQ(display::state.number_field[6], '$');
  return std::string(display::state.number_field, 6);
}

TEST(FormatNumberTest, GivenFields) {
  const struct {
    int16_t value;
    const char* field;
  } cases[] = {{0, "     0"},      {7, "     7"},     {-7, "    -7"},
               {100, "   100"},    {-100, "  -100"},  {1616, "  1616"},
               {10005, " 10005"},  {32767, " 32767"}, {-32768, "-32768"},
               {-10000, "-10000"}, {9, "     9"},     {10, "    10"}};
  for (const auto& c : cases) EXPECT_EQ(field_of(c.value), c.field) << c.value;
}

TEST(FormatNumberTest, EveryValueIsRightAlignedDecimal) {
  // The counter is an int because an int16_t can't exceed 32767 and the loop would never end.
  for (int value = -32768; value <= 32767; ++value) {
    char expected[16];
    snprintf(expected, sizeof expected, "%6d", value);
    ASSERT_EQ(field_of(static_cast<int16_t>(value)), expected);
  }
}

TEST(ToUpperLetterTest, OnlyLowerCaseLettersChange) {
  for (int c = 0; c < 256; ++c) {
    // Capitals lie 32 below their small letters: 'a' is 97 and becomes 65. Bytes from 128 up stay
    // unchanged too.
    const int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
    ASSERT_EQ(display::to_upper_letter(static_cast<uint8_t>(c)), expected) << c;
  }
}

}  // namespace
