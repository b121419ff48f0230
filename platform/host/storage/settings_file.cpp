// The settings file's text: read line by line with a message naming the
// first line it cannot take; written new in one fixed form, and changed
// line by line so that what the user wrote stays.
#include "platform/host/storage/settings_file.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/host/storage/parse_integer.h"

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
  const std::string& key = line.key;
  const std::string& value = line.value;
  if (key == "dos-version") {
    if (!parse_dos_version(value, &s->dos_major, &s->dos_minor)) {
      *why = "dos-version must be X.Y, such as 3.30";
      return false;
    }
  } else if (key == "memory") {
    if (!parse_memory_kb(value, &s->memory_kb)) {
      *why = "memory must be 16 to 640 (KB)";
      return false;
    }
  } else if (key == "printer-timeout") {
    if (!parse_printer_timeout(value, &s->printer_timeout_s)) {
      *why = "printer-timeout must be 1 to 3600 (seconds)";
      return false;
    }
  } else if (key == "print-job-idle") {
    if (!parse_printer_timeout(value, &s->print_job_idle_s)) {
      *why = "print-job-idle must be 1 to 3600 (seconds)";
      return false;
    }
  } else if (key == "paper") {
    if (!parse_paper(value)) {
      *why = "paper must be letter or a4";
      return false;
    }
    s->paper = value;
  } else if (key.size() == 7 && key.compare(0, 6, "mount ") == 0 &&
             key[6] >= 'A' && key[6] <= 'Z') {
    if (value.empty() || value[0] != '/') {
      *why = "a mount needs an absolute host directory";
      return false;
    }
    s->mount[key[6] - 'A'] = value;
  } else if (key.size() == 4 && key.compare(0, 3, "lpt") == 0 &&
             key[3] >= '1' && key[3] <= '3') {
    if (value.empty()) {
      *why = "a printer needs a file, device or |command";
      return false;
    }
    s->printer_route[key[3] - '1'] = value;
  } else {
    *why = "unknown setting \"" + key + "\"";
    return false;
  }
  return true;
}

// Every key a settings file can hold, in the order of a new file.
std::vector<std::string> setting_keys() {
  std::vector<std::string> keys = {"dos-version", "memory", "printer-timeout",
                                   "print-job-idle", "paper"};
  for (int d = 0; d < kDriveCount; ++d)
    keys.push_back(std::string("mount ") + char('A' + d));
  for (int p = 0; p < kPrinterCount; ++p)
    keys.push_back("lpt" + std::to_string(p + 1));
  return keys;
}

// The value `key` has in `s` as the file writes it; none for a drive that
// is not mounted or a printer on its default route.
std::optional<std::string> setting_value(const std::string& key,
                                         const Settings& s) {
  if (key == "dos-version") {
    char version[16];
    snprintf(version, sizeof version, "%u.%02u", unsigned(s.dos_major),
             unsigned(s.dos_minor));
    return version;
  }
  if (key == "memory") return std::to_string(s.memory_kb);
  if (key == "printer-timeout") return std::to_string(s.printer_timeout_s);
  if (key == "print-job-idle") return std::to_string(s.print_job_idle_s);
  if (key == "paper") return s.paper;
  const std::string& value = key[0] == 'm' ? s.mount[key[6] - 'A']
                                           : s.printer_route[key[3] - '1'];
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string format_settings(const Settings& s) {
  std::string out =
      "# Settings of this virtual PC; change them with pcsim set, mount and lpt.\n";
  for (const std::string& key : setting_keys()) {
    std::optional<std::string> value = setting_value(key, s);
    if (value) out += key + " = " + *value + "\n";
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

std::string update_settings(const std::string& text,
                            const Settings& settings) {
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
  for (const std::string& key : setting_keys()) {
    std::optional<std::string> value = setting_value(key, settings);
    if (value == setting_value(key, before)) continue;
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

bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  std::string_view major_text = std::string_view(text).substr(0, dot);
  std::string_view minor_text = std::string_view(text).substr(dot + 1);
  uint8_t high = 0, low = 0;
  if (!parse_integer<uint8_t>(major_text, 9, 0, 99, &high) ||
      !parse_integer<uint8_t>(minor_text, 2, 0, 99, &low))
    return false;
  *major = high;
  *minor = uint8_t(minor_text.size() == 1 ? low * 10 : low);
  return true;
}

bool parse_memory_kb(const std::string& text, uint16_t* kb) {
  return parse_integer<uint16_t>(text, 9, 16, 640, kb);
}

bool parse_printer_timeout(const std::string& text, uint16_t* seconds) {
  return parse_integer<uint16_t>(text, 9, 1, 3600, seconds);
}

bool parse_paper(const std::string& text) {
  return text == "letter" || text == "a4";
}
