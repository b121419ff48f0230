// Option values read from a command text: the value, the gate, where the
// position ends up, and which texts are reported as error 1616.
#include "display/option_values.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/display_data.h"
#include "tests/support/memory_machine.h"

namespace {

struct ValueCase {
  const char* text;  // followed by the carriage return that ends the text
  int16_t value;
  char missing;     // number_missing afterwards
  size_t position;  // offset into the text afterwards
  bool reported;    // error 1616 shown
};

// A text whose number is read, the position after it.
constexpr ValueCase reads(const char* text, int16_t value, size_t position) {
  return {text, value, 'n', position, false};
}
// A text with no number: 0, the gate closed, nothing reported.
constexpr ValueCase no_number(const char* text, size_t position) {
  return {text, 0, 'y', position, false};
}
// A text whose number is error 1616: 0, the gate closed, reported.
constexpr ValueCase rejected(const char* text, size_t position) {
  return {text, 0, 'y', position, true};
}

const ValueCase kCases[] = {
    reads("5", 5, 1),
    reads("-5", -5, 2),
    reads("--5", 5, 3),
    reads("+5", 5, 2),
    reads("- 5", -5, 3),
    reads("007", 7, 3),
    reads("000", 0, 3),
    reads("0000032767", 32767, 10),
    reads("32767", 32767, 5),
    rejected("32768", 0),
    reads("-32767", -32767, 6),
    rejected("-32768", 1),
    reads("+ -32768", -32768, 8),
    rejected("99999", 0),
    rejected("123456", 0),
    rejected("0123456", 1),
    reads("10,20", 10, 3),
    reads("10 20", 10, 3),
    reads("10  20", 10, 3),
    reads("10;", 10, 2),
    reads("10\\", 10, 2),
    reads("10\t20", 10, 3),
    reads("12X", 12, 3),
    reads("0X12", 0, 2),
    no_number("", 0),
    no_number("-", 1),
    no_number(",5", 0),
    no_number("ABC", 0),
    reads(" \t7", 7, 3),
};

class OptionValues : public ::testing::Test {
 protected:
  void SetUp() override { display::state = {}; }
  MemoryMachine pc_;
};

TEST_F(OptionValues, ReadsEachTextAsItsValue) {
  for (const ValueCase& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    display::state = {};
    std::string text = std::string(c.text) + "\r";
    const uint8_t* start = reinterpret_cast<const uint8_t*>(text.c_str());
    const uint8_t* position = start;
    EXPECT_EQ(display::parse_number(&position), c.value);
    EXPECT_EQ(display::state.number_missing, c.missing);
    EXPECT_EQ(size_t(position - start), c.position);
    EXPECT_EQ(display::state.error_code, c.reported ? 1616 : 0);
    EXPECT_EQ(display::state.error_shown, c.reported ? 'y' : 'n');
  }
}

TEST_F(OptionValues, AClosedGateReadsZeroAndMovesNothing) {
  for (const ValueCase& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    display::state.number_missing = 'y';
    std::string text = std::string(c.text) + "\r";
    const uint8_t* start = reinterpret_cast<const uint8_t*>(text.c_str());
    const uint8_t* position = start;
    EXPECT_EQ(display::parse_number(&position), 0);
    EXPECT_EQ(position, start);
    EXPECT_EQ(display::state.number_missing, 'y');
  }
}

TEST_F(OptionValues, AMissingValueClosesTheGateForTheRestOfTheList) {
  std::string text = "1,,3,4\r";
  const uint8_t* position = reinterpret_cast<const uint8_t*>(text.c_str());
  std::vector<int> values;
  for (int i = 0; i < 4; ++i)
    values.push_back(display::parse_number(&position));
  EXPECT_EQ(values, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(*position, ',');
}

}  // namespace
