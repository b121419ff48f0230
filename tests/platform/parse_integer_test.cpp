// The host side's integer parser: what it takes and what it refuses.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/host/storage/parse_integer.h"

namespace {

// Runs parse_integer over texts it should take or refuse and checks both its answer and the
// variable it writes to. That variable holds a known value before each call, so a refusal has to
// return false and also leave the old value in place. kUntouched lies outside every low to high
// range in the table, so no accepted number can look like a refusal.
constexpr long kUntouched = -77;

TEST(ParseInteger, TakesWholeTextsOfDigitsInRange) {
  struct Case {
    std::string text;
    size_t max_digits;
    long low, high;
    int base;
    long expected;  // kUntouched: refused
  };
  const Case cases[] = {
      {"0", 8, 0, 255, 10, 0},
      {"255", 8, 0, 255, 10, 255},
      {"256", 8, 0, 255, 10, kUntouched},
      {"7", 8, 1, 3, 10, kUntouched},            // below low
      {"00000013", 8, 0, 255, 10, 13},           // leading zeros are digits
      {"000000013", 8, 0, 255, 10, kUntouched},  // one digit too many
      {"1f", 8, 0, 255, 16, 31},
      {"1F", 8, 0, 255, 16, 31},
      {"1g", 8, 0, 255, 16, kUntouched},
      {"ffffffff", 8, 0, 0xFFFFFFFFL, 16, 0xFFFFFFFFL},
      {"0x13", 8, 0, 255, 16, kUntouched},  // no base prefix
      {"1e2", 8, 0, 255, 10, kUntouched},
      {"", 8, 0, 255, 10, kUntouched},
      {"+3", 8, 0, 255, 10, kUntouched},
      {"-0", 8, 0, 255, 10, kUntouched},
      {"-3", 8, -5, 5, 10, kUntouched},  // no sign even where in range
      {" 3", 8, 0, 255, 10, kUntouched},
      {"3 ", 8, 0, 255, 10, kUntouched},
      {"3\n", 8, 0, 255, 10, kUntouched},
      {std::string("3\0", 2), 8, 0, 255, 10, kUntouched},
      {"99999999999999999999", 30, 0, 255, 10, kUntouched},  // overflow
  };
  for (const Case& c : cases) {
    long value = kUntouched;
    bool taken =
        parse_integer(c.text, c.max_digits, c.low, c.high, &value, c.base);
    EXPECT_EQ(taken, c.expected != kUntouched) << '"' << c.text << '"';
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseInteger, NarrowTypesRefuseWhatDoesNotFit) {
  uint8_t byte = 9;
  // Nine digits are allowed here, so the leading zeros pass and 255 just fits the type.
  EXPECT_TRUE(parse_integer<uint8_t>("000000255", 9, 0, 255, &byte));
  EXPECT_EQ(byte, 255);
  EXPECT_FALSE(parse_integer<uint8_t>("256", 9, 0, 255, &byte));
  // Cut to eight bits, 256 would be 0 and within range, so the limit must be checked on the full
  // value.
  EXPECT_FALSE(parse_integer<uint8_t>("000000256", 9, 0, 255, &byte));
  EXPECT_EQ(byte, 255);
  int8_t small = 9;
  // 200 is above high and above 127, the most an int8_t holds.
  EXPECT_FALSE(parse_integer<int8_t>("200", 3, 0, 127, &small));
  EXPECT_EQ(small, 9);
}

}  // namespace
