// The words a shell completes, from the tables: a command's row says what
// kind of word each of its arguments is, and the kinds are listed from the
// table that holds them.
#include "tools/pcsim/completion_words.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/settings_table.h"
#include "platform/host/video/video_layout.h"

namespace pcsim {
namespace {

void word(const std::string& text, const std::string& what = "") {
  printf("%s%s%s\n", text.c_str(), what.empty() ? "" : "\t", what.c_str());
}

void mode_words() {
  for (int mode = 0; mode < 256; ++mode) {
    const VideoLayout* layout = video_layout(uint8_t(mode));
    if (!layout) continue;
    word(std::to_string(mode),
         layout->text
             ? "text, " + std::to_string(layout->columns) + " x " +
                   std::to_string(layout->rows)
             : "graphics, " + std::to_string(layout->width) + " x " +
                   std::to_string(layout->height) + ", " +
                   std::to_string(layout_max_value(*layout) + 1) + " colours");
  }
}

void setting_words() {
  for (int r = 0; r < kSettingRowCount; ++r)
    if (setting_is_settable(kSettingRows[r]))
      word(kSettingRows[r].key, kSettingRows[r].summary);
}

// The words of the setting `key` takes, when it is a choice.
void value_words(const std::string& key) {
  std::optional<SettingKey> found = find_setting_key(key);
  if (!found || !setting_is_settable(*found->row)) return;
  for (const std::string& value : setting_words(*found->row)) word(value);
}

// One kind or word of a command row's position.
void kind_words(std::string_view kind, std::span<const Command> commands,
                const Args& before) {
  if (kind == "file" || kind == "dir") {
    word(":" + std::string(kind));
  } else if (kind == "drive") {
    word(":drive");
    for (int d = 0; d < kDriveCount; ++d) word(drive_name(d));
  } else if (kind == "printer" || kind == "lpt") {
    for (int p = 1; p <= kPrinterCount; ++p)
      word((kind == "lpt" ? "lpt" : "") + std::to_string(p));
  } else if (kind == "mode") {
    mode_words();
  } else if (kind == "command") {
    for (const Command& c : commands) word(c.name, c.summary);
  } else if (kind == "setting") {
    setting_words();
  } else if (kind == "value") {
    value_words(before.size() >= 2 ? before[before.size() - 1] : "");
  } else {
    word(std::string(kind));
  }
}

// The part of a blank- or bar-separated list at `index`, if it has one.
std::optional<std::string_view> part(std::string_view list, char separator,
                                     size_t index) {
  for (size_t i = 0;; ++i) {
    size_t end = list.find(separator);
    if (i == index) return list.substr(0, end);
    if (end == std::string_view::npos) return std::nullopt;
    list.remove_prefix(end + 1);
  }
}

}  // namespace

void print_completion_words(std::span<const Command> commands,
                            const Args& before) {
  if (before.empty()) {
    for (const Command& c : commands) word(c.name, c.summary);
    word("--help", "list the commands");
    word("--version", "show the version");
    return;
  }
  for (const Command& c : commands) {
    if (before[0] != c.name) continue;
    std::optional<std::string_view> kinds =
        part(c.completes, ' ', before.size() - 1);
    if (!kinds || kinds->empty()) return;
    for (size_t i = 0;
         std::optional<std::string_view> kind = part(*kinds, '|', i); ++i)
      kind_words(*kind, commands, before);
    return;
  }
}

}  // namespace pcsim
