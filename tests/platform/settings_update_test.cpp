// Changing a settings text the user wrote: only the lines of the settings
// that change are touched, and the text reads back as the new settings.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/storage/settings_file.h"

namespace {

// Parses a settings text, changes the resulting Settings and has update_settings fit the original
// text to them. The outcome is compared byte for byte with the expected text, so spacing, comments
// and line ends count too. It is then parsed again to show that it carries the new settings. The
// second test covers where a '#' makes parse_settings refuse a text and where it is part of a
// value.
TEST(SettingsUpdate, TouchesOnlyTheLinesOfChangedSettings) {
  const struct {
    const char* name;
    std::string text;
    std::function<void(Settings*)> change;
    std::string expected;
  } cases[] = {
      {"nothing changed keeps every byte", "  memory=100  \n#x\n\n",
       [](Settings*) {}, "  memory=100  \n#x\n\n"},
      {"a changed line is written anew", "  memory=100  \n#x\n",
       [](Settings* s) { s->memory_kb = 300; }, "memory = 300\n#x\n"},
      {"the line that counts takes the value, the shadowed one goes",
       "memory = 100\n#x\nmemory = 200\n",
       [](Settings* s) { s->memory_kb = 300; }, "#x\nmemory = 300\n"},
      {"a setting gone loses all its lines",
       "mount D = /a\n# d\nmount D = /b\n",
       [](Settings* s) { s->mount[3].clear(); }, "# d\n"},
      {"CR LF line ends stay", "memory = 100\r\n# c\r\n",
       [](Settings* s) { s->memory_kb = 300; }, "memory = 300\r\n# c\r\n"},
      {"a last line without its line end", "# c\nmemory = 100",
       [](Settings* s) { s->memory_kb = 300; }, "# c\nmemory = 300"},
      {"an addition after a last line without its end", "# c",
       [](Settings* s) { s->printer_route[1] = "/x"; }, "# c\nlpt2 = /x\n"},
      {"a setting back at its default that the text never had", "# c\n",
       [](Settings* s) { s->memory_kb = 640; }, "# c\n"},
      {"an empty text", "",
       [](Settings* s) {
         s->dos_major = 5;
         s->dos_minor = 0;
       },
       "dos-version = 5.00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    std::string error;
    ASSERT_TRUE(parse_settings(c.text, &settings, &error)) << error;
    // The change is made on top of what the text says, so any setting it leaves alone still agrees
    // with its line.
    c.change(&settings);
    const std::string updated = update_settings(c.text, settings);
    EXPECT_EQ(updated, c.expected);
    Settings back;
    ASSERT_TRUE(parse_settings(updated, &back, &error)) << error;
    // Comparing the formatted texts covers every setting that format_settings writes, not just the
    // changed one.
    EXPECT_EQ(format_settings(back), format_settings(settings));
  }
}

TEST(SettingsUpdate, ACommentAfterAValueIsRefusedWhereverItStands) {
  // A '#' is refused after a space or a tab, and also as the first character of a value.
  for (const char* text : {"memory = 512 # note\n", "memory = 512\t#note\n",
                           "lpt1 = #desk\n", "mount D = /a #b\n"}) {
    Settings settings;
    std::string error;
    EXPECT_FALSE(parse_settings(text, &settings, &error)) << text;
    EXPECT_EQ(error,
              "line 1: a comment must be on a line of its own, not "
              "after a value")
        << text;
  }
  // A '#' inside a word belongs to the value.
  Settings settings;
  std::string error;
  ASSERT_TRUE(
      parse_settings("lpt1 = /dev/lp#0\nmount D = /a#b\n", &settings, &error))
      << error;
  EXPECT_EQ(settings.printer_route[0], "/dev/lp#0");
  // Drives are indexed from A = 0, so D is 3; lpt1 is likewise route 0.
  EXPECT_EQ(settings.mount[3], "/a#b");
}

}  // namespace
