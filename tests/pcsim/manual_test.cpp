// The manual against pcsim's tables: every command's usage in the manual
// page and the README as the command table has it, and every setting of
// the settings table where the pages and docs/virtual-pc.md list them, so
// that a command or setting added to a table fails here until the pages
// tell of it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/storage/settings_table.h"
#include "tests/support/run_program.h"
#include "tools/pcsim/command_table.h"

namespace {

std::string source(const std::string& path) {
  return read_file(std::string(SOURCE_DIR) + "/" + path);
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The manual page's lines that start with `start`, its \- read as -.
std::vector<std::string> page_lines(const std::string& start) {
  std::vector<std::string> lines;
  std::string page = replaced(source("man/pcsim.1"), "\\-", "-");
  for (size_t at = 0; at < page.size();) {
    size_t end = page.find('\n', at);
    if (end == std::string::npos) end = page.size();
    std::string line = page.substr(at, end - at);
    if (line.rfind(start, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::vector<const SettingRow*> settable_rows() {
  std::vector<const SettingRow*> rows;
  for (int r = 0; r < kSettingRowCount; ++r)
    if (setting_is_settable(kSettingRows[r])) rows.push_back(&kSettingRows[r]);
  return rows;
}

TEST(Manual, PageHasEveryCommandWithTheTablesUsage) {
  const std::vector<pcsim::Command>& commands = pcsim::pcsim_commands();
  // No command the table has not.
  EXPECT_EQ(page_lines(".CMD ").size(), commands.size());
  for (const pcsim::Command& c : commands) {
    std::vector<std::string> lines =
        page_lines(std::string(".CMD ") + c.name + " ");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    std::string usage =
        std::string(".CMD ") + c.name + " \"" + c.arguments + "\" ";
    EXPECT_EQ(lines[0].substr(0, usage.size()), usage) << c.name;
  }
}

TEST(Manual, ReadmeHasEveryCommandWithTheTablesUsage) {
  std::string readme = source("README.md");
  for (const pcsim::Command& c : pcsim::pcsim_commands()) {
    if (c.run == nullptr) continue;  // the help, which the text tells of
    if (std::string(c.name) == "set") continue;  // a setting each, below
    std::string usage = std::string("`") + c.name + (*c.arguments ? " " : "") +
                        c.arguments + "`";
    EXPECT_NE(readme.find(replaced(usage, "|", "\\|")), std::string::npos)
        << usage;
  }
  for (const SettingRow* row : settable_rows()) {
    std::string usage =
        std::string("`set ") + row->key + " " + setting_value_usage(*row) + "`";
    EXPECT_NE(readme.find(replaced(usage, "|", "\\|")), std::string::npos)
        << usage;
  }
}

// A line of a settings file as a page shows it: the key and a value the
// table takes.
void expect_setting_line(const std::string& text, const std::string& before,
                         const SettingRow& row, const std::string& where) {
  std::string start = before + row.key + " = ";
  size_t at = text.find(start);
  ASSERT_NE(at, std::string::npos) << where << ": " << row.key;
  at += start.size();
  std::string value = text.substr(at, text.find_first_of("\"`", at) - at);
  Settings settings;
  std::string why;
  EXPECT_TRUE(parse_setting({&row, 0}, value, &settings, &why))
      << where << ": " << row.key << " = " << value << ": " << why;
}

TEST(Manual, PagesListEverySettingOfTheSettingsFile) {
  std::string page = replaced(source("man/pcsim.1"), "\\-", "-");
  std::string virtual_pc = source("docs/virtual-pc.md");
  for (const SettingRow* row : settable_rows()) {
    expect_setting_line(page, ".BR \"", *row, "man/pcsim.1");
    expect_setting_line(virtual_pc, "`", *row, "docs/virtual-pc.md");
  }
}

TEST(Manual, PageGivesTheRangeOfEveryNumberSetting) {
  std::vector<std::string> set = page_lines(".CMD set ");
  ASSERT_EQ(set.size(), 1u);
  for (const SettingRow* row : settable_rows()) {
    if (row->kind != SettingKind::kNumber) continue;
    std::string range =
        std::to_string(row->min) + " to " + std::to_string(row->max);
    EXPECT_NE(set[0].find(range), std::string::npos) << row->key;
  }
}

}  // namespace
