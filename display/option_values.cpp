// Decimal option values: each decimal place is added one step at a time,
// with the signed 16-bit range tested after every addition.
#include "display/option_values.h"

#include "display/console.h"
#include "display/display_data.h"
#include "display/error_codes.h"

namespace display {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kMostDigits = 5;

// The amount one step of each digit is worth, units first.
constexpr int16_t kPlaceValue[kMostDigits] = {1, 10, 100, 1000, 10000};

bool is_digit(uint8_t character) {
  return character >= '0' && character <= '9';
}

// Adds `amount` to *value, or subtracts it when `negative`; false when the
// result leaves the signed 16-bit range.
bool add_place(int16_t* value, int16_t amount, bool negative) {
  int32_t sum = negative ? int32_t{*value} - amount : int32_t{*value} + amount;
  if (sum < -32768 || sum > 32767) return false;
  *value = static_cast<int16_t>(sum);
  return true;
}

// The value of `count` significant digits starting at `digits`, built from
// the last digit leftwards. False on overflow.
bool build_value(const uint8_t* digits, uint8_t count, bool negative,
                 int16_t* value) {
  *value = 0;
  for (uint8_t place = 0; place < count; ++place) {
    uint8_t steps = digits[count - 1 - place] - '0';
    if (place == 0) {
      if (!add_place(value, steps, negative)) return false;
      continue;
    }
    for (uint8_t step = 0; step < steps; ++step)
      if (!add_place(value, kPlaceValue[place], negative)) return false;
  }
  return true;
}

}  // namespace

int16_t scan_number(const uint8_t** position) {
  const uint8_t* at = *position;
  uint8_t minus_count = 0;
  state.number_missing = 'n';

  while (*at < '0') {
    if (*at == '-') {
      ++minus_count;
    } else if (*at != '+' && *at != kTab && *at != kBlank) {
      *position = at;
      state.number_missing = 'y';
      return 0;
    }
    ++at;
  }
  if (*at > '9') {
    *position = at;
    state.number_missing = 'y';
    return 0;
  }

  while (*at == '0') ++at;
  uint8_t digit_count = 0;
  while (digit_count < kMostDigits && is_digit(at[digit_count])) ++digit_count;

  int16_t value = 0;
  bool negative = (minus_count & 1) != 0;
  if (is_digit(at[digit_count]) ||
      !build_value(at, digit_count, negative, &value)) {
    *position = at;
    state.error_code = kValueTooLarge;
    report_error();
    state.number_missing = 'y';
    return 0;
  }

  at += digit_count;
  if (*at == kTab || (*at >= kBlank && *at != ';' && *at != '\\')) ++at;
  *position = at;
  return value;
}

int16_t parse_number(const uint8_t** position) {
  if (state.number_missing != 'n') return 0;
  const uint8_t* at = *position;
  while (*at == kBlank || *at == kTab) ++at;
  uint8_t minus_count = 0;
  for (; *at == '+' || *at == '-'; ++at)
    if (*at == '-') ++minus_count;
  *position = at;
  int16_t value = scan_number(position);
  if (minus_count & 1) value = static_cast<int16_t>(0 - value);
  return value;
}

}  // namespace display
