// Console output as plain text: lines end where the cursor changes rows,
// blanks at the end of a row are dropped, and what is pending shows before
// a key wait.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios_video.h"
#include "platform/dos_console.h"
#include "platform/host/services/dos_console.h"
#include "platform/keyboard.h"
#include "tests/support/memory_machine.h"

namespace {

struct Step {
  uint16_t cursor;   // 0xFFFF: leave the cursor where it is
  const char* text;  // '$'-terminated
};

struct ConsoleCase {
  const char* name;
  uint8_t mode;
  std::vector<Step> steps;
  const char* expected;
};

const ConsoleCase kCases[] = {
    {"LinesEndAtCrLf", 3, {{0xFFFF, "one\r\ntwo\r\n$"}}, "one\ntwo\n"},
    {"BlankRowsStay", 3, {{0xFFFF, "a\r\n\r\nb$"}}, "a\n\nb\n"},
    {"TrailingBlanksDropped", 3, {{0xFFFF, "x   \r\n$"}}, "x\n"},
    // A 40-character line filled with blanks to the end of an 80-column
    // row, as a help line is: one line of text.
    {"FilledRowWraps",
     3,
     {{0xFFFF,
       "0123456789012345678901234567890123456789"
       "                                        $"},
      {0xFFFF, "next$"}},
     "0123456789012345678901234567890123456789\nnext\n"},
    {"CursorMoveStartsALine",
     4,
     {{0x0000, "help$"}, {0x1700, "   885 $"}},
     "help\n   885\n"},
    {"SameRowContinues", 3, {{0x0500, "ab$"}, {0x0505, "cd$"}}, "ab   cd\n"},
    {"OverwriteInPlaceBeforeOutput",
     3,
     {{0x0200, "abc$"}, {0x0200, "X$"}},
     "Xbc\n"},
    {"ScrollAtBottomIsANewLine",
     3,
     {{0x1800, "last\n$"}, {0xFFFF, "\rafter$"}},
     "last\nafter\n"},
    {"NonAsciiShowsAsQuestionMark", 3, {{0xFFFF, "\x01\xB0z$"}}, "??z\n"},
};

class ConsoleTextTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleTextTest, WritesPlainLines) {
  const ConsoleCase& c = GetParam();
  MemoryMachine pc;
  bios_set_video_mode(c.mode);
  for (const Step& step : c.steps) {
    if (step.cursor != 0xFFFF) bios_set_cursor_position(0, step.cursor);
    dos_display_string(step.text);
  }
  console_flush();
  EXPECT_EQ(pc.console_text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(ConsoleText, DirectOutputGoesTheSameWayAndFFIsNotOutput) {
  MemoryMachine pc;
  for (int c : {int('o'), int('k'), 0xFF, int('!')})
    dos_direct_console_output(static_cast<uint8_t>(c));
  console_flush();
  EXPECT_EQ(pc.console_text, "ok!\n");
  EXPECT_EQ(pc.state().video.cursor_position[0], 0x0003);
}

TEST(ConsoleText, PendingTextShowsBeforeAKeyWaitAndIsNotRepeated) {
  MemoryMachine pc;
  bios_set_video_mode(4);
  bios_set_cursor_position(0, 0x1700);
  dos_display_string("  1616 $");
  pc.feed_keys("x");
  bios_wait_key();
  EXPECT_EQ(pc.console_text, "  1616");
  dos_display_string("more$");
  console_flush();
  EXPECT_EQ(pc.console_text, "  1616 more\n");
}

TEST(ConsoleText, FlushWithNothingPendingWritesNothing) {
  MemoryMachine pc;
  console_flush();
  EXPECT_EQ(pc.console_text, "");
}

}  // namespace
