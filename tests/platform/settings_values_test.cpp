// The dos-version and memory values, as pcsim set and the settings file
// take them: digits only, with the digit limits of their formats.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/host/storage/settings_file.h"

namespace {

// Feeds version and memory texts to parse_dos_version and parse_memory_kb and checks the answer
// together with the outputs. The outputs start at 77 or 7, values that no accepted row expects, so
// a refused text must leave them as they were.
TEST(SettingsValues, DosVersion) {
  struct Case {
    const char* text;
    // A single minor digit counts as tens: "3.3" gives 30, whereas "03.05" gives 5.
    int major, minor;  // -1: refused
  };
  const Case cases[] = {
      {"3.30", 3, 30},         {"3.3", 3, 30},    {"2.11", 2, 11},
      {"03.05", 3, 5},         {"99.99", 99, 99}, {"000000003.5", 3, 50},
      {"0000000003.5", -1, 0}, {"100.0", -1, 0},  {"3.300", -1, 0},
      {"3.", -1, 0},           {".30", -1, 0},    {"3", -1, 0},
      {"3.3.0", -1, 0},        {"+3.30", -1, 0},  {"3.-3", -1, 0},
      {" 3.30", -1, 0},        {"3 .30", -1, 0},  {"3.30 ", -1, 0},
  };
  for (const Case& c : cases) {
    uint8_t major = 77, minor = 77;
    bool taken = parse_dos_version(c.text, &major, &minor);
    EXPECT_EQ(taken, c.major >= 0) << c.text;
    EXPECT_EQ(major, c.major >= 0 ? c.major : 77) << c.text;
    EXPECT_EQ(minor, c.major >= 0 ? c.minor : 77) << c.text;
  }
}

TEST(SettingsValues, Memory) {
  struct Case {
    const char* text;
    int kb;  // -1: refused
  };
  // 16 and 640 are the inclusive limits. Leading zeros count as digits: nine are taken, ten
  // refused, even though both texts mean 640.
  const Case cases[] = {
      {"16", 16},         {"640", 640}, {"0640", 640}, {"000000640", 640},
      {"0000000640", -1}, {"15", -1},   {"641", -1},   {"99999", -1},
      {"+640", -1},       {"-16", -1},  {"640 ", -1},  {"0x100", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    uint16_t kb = 7;
    EXPECT_EQ(parse_memory_kb(c.text, &kb), c.kb >= 0) << c.text;
    EXPECT_EQ(kb, c.kb >= 0 ? c.kb : 7) << c.text;
  }
}

}  // namespace
