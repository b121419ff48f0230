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
  char missing;      // number_missing afterwards
  size_t position;   // offset into the text afterwards
  bool reported;     // error 1616 shown
};

const ValueCase kCases[] = {
    {"5", 5, 'n', 1, false},
    {"-5", -5, 'n', 2, false},
    {"--5", 5, 'n', 3, false},
    {"+5", 5, 'n', 2, false},
    {"- 5", -5, 'n', 3, false},
    {"007", 7, 'n', 3, false},
    {"000", 0, 'n', 3, false},
    {"0000032767", 32767, 'n', 10, false},
    {"32767", 32767, 'n', 5, false},
    {"32768", 0, 'y', 0, true},
    {"-32767", -32767, 'n', 6, false},
    {"-32768", 0, 'y', 1, true},
    {"+ -32768", -32768, 'n', 8, false},
    {"99999", 0, 'y', 0, true},
    {"123456", 0, 'y', 0, true},
    {"0123456", 0, 'y', 1, true},
    {"10,20", 10, 'n', 3, false},
    {"10 20", 10, 'n', 3, false},
    {"10  20", 10, 'n', 3, false},
    {"10;", 10, 'n', 2, false},
    {"10\\", 10, 'n', 2, false},
    {"10\t20", 10, 'n', 3, false},
    {"12X", 12, 'n', 3, false},
    {"0X12", 0, 'n', 2, false},
    {"", 0, 'y', 0, false},
    {"-", 0, 'y', 1, false},
    {",5", 0, 'y', 0, false},
    {"ABC", 0, 'y', 0, false},
    {" \t7", 7, 'n', 3, false},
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
