// The settings file's text: read line by line with a message naming the
// first line it cannot take; written new in one fixed form, and changed
// line by line so that what the user wrote stays.
#include "platform/host/storage/settings_file.h"

#include <optional>
#include <vector>

namespace {

constexpr size_t kSettingsMaxSize = 64 * 1024;

std::string trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

// One line of the text, split at its '=' and trimmed; an empty key for a
// blank line or a comment.
struct SettingLine {
  std::string key;
  std::string value;
};

bool split_line(const std::string& raw, SettingLine* line, std::string* why) {
  for (char c : raw) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') {
      *why = "not a settings file (control characters)";
      return false;
    }
  }
  *line = SettingLine{};
  std::string text = trim(raw);
  if (text.empty() || text[0] == '#') return true;
  size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *why = "expected \"name = value\"";
    return false;
  }
  line->key = trim(text.substr(0, equals));
  line->value = trim(text.substr(equals + 1));
  // A '#' that begins a word would be a comment in many such files; here it
  // would silently become part of the value, so it is refused.
  for (size_t hash = line->value.find('#'); hash != std::string::npos;
       hash = line->value.find('#', hash + 1)) {
    if (hash == 0 || line->value[hash - 1] == ' ' ||
        line->value[hash - 1] == '\t') {
      *why = "a comment must be on a line of its own, not after a value";
      return false;
    }
  }
  return true;
}

bool apply_line(const SettingLine& line, Settings* s, std::string* why) {
  std::optional<SettingKey> key = find_setting_key(line.key);
  if (!key) {
    *why = "unknown setting \"" + line.key + "\"";
    return false;
  }
  return parse_setting(*key, line.value, s, why);
}

// Every key a settings file can hold, in the order of a new file.
std::vector<SettingKey> setting_keys() {
  std::vector<SettingKey> keys;
  for (int r = 0; r < kSettingRowCount; ++r)
    for (int i = 0; i < setting_key_count(kSettingRows[r]); ++i)
      keys.push_back({&kSettingRows[r], i});
  return keys;
}

}  // namespace

std::string format_settings(const Settings& s) {
  std::string out =
      "# Settings of this virtual PC; change them with pcsim set, mount and "
      "lpt.\n";
  for (const SettingKey& key : setting_keys()) {
    std::optional<std::string> value = setting_text(key, s);
    if (value) out += setting_key_text(key) + " = " + *value + "\n";
  }
  return out;
}

bool parse_settings(const std::string& text, Settings* settings,
                    std::string* error) {
  if (text.size() > kSettingsMaxSize) {
    *error = "not a settings file (too large)";
    return false;
  }
  Settings s;
  size_t start = 0;
  for (int line_number = 1; start < text.size(); ++line_number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    SettingLine line;
    std::string why;
    if (!split_line(text.substr(start, end - start), &line, &why) ||
        (!line.key.empty() && !apply_line(line, &s, &why))) {
      *error = "line " + std::to_string(line_number) + ": " + why;
      return false;
    }
    start = end + 1;
  }
  *settings = s;
  return true;
}

std::string update_settings(const std::string& text, const Settings& settings) {
  Settings before;
  std::string why;
  parse_settings(text, &before, &why);
  struct Line {
    std::string raw;     // without its '\n'
    bool ended = false;  // a '\n' followed it
    std::string key;
    bool dropped = false;
    std::optional<std::string> replacement;
  };
  std::vector<Line> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    Line line;
    line.raw = text.substr(start, end - start);
    line.ended = ended;
    SettingLine split;
    if (split_line(line.raw, &split, &why)) line.key = split.key;
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // A changed setting takes the place of its last line (the one that
  // counts) and its earlier lines go; a new one goes at the end.
  std::string appended;
  for (const SettingKey& setting : setting_keys()) {
    std::optional<std::string> value = setting_text(setting, settings);
    if (value == setting_text(setting, before)) continue;
    std::string key = setting_key_text(setting);
    Line* last = nullptr;
    for (Line& line : lines) {
      if (line.key != key) continue;
      line.dropped = true;
      last = &line;
    }
    if (!value) continue;
    std::string written = key + " = " + *value;
    if (last) {
      last->dropped = false;
      bool crlf = !last->raw.empty() && last->raw.back() == '\r';
      last->replacement = written + (crlf ? "\r" : "");
    } else {
      appended += written + "\n";
    }
  }
  std::string out;
  for (const Line& line : lines) {
    if (line.dropped) continue;
    out += line.replacement ? *line.replacement : line.raw;
    if (line.ended) out += '\n';
  }
  if (!appended.empty() && !out.empty() && out.back() != '\n') out += '\n';
  return out + appended;
}
