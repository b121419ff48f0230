// The settings file's text: written in one fixed form, read line by line
// with a message naming the first line it cannot take.
#include "platform/host/settings_file.h"

#include <cstdio>

#include "platform/host/parse_integer.h"

namespace {

// Checked against the whole text before any line is split, so an oversized file is refused without
// being scanned.
constexpr size_t kSettingsMaxSize = 64 * 1024;

std::string trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  // A blank string must leave here: substr with npos as its start would throw.
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

}  // namespace

std::string format_settings(const Settings& s) {
  char version[16];
  // Two digits for the minor part keep the round trip exact: 3.05 written as 3.5 would read back
  // as 3.50.
  snprintf(version, sizeof version, "%u.%02u", unsigned(s.dos_major),
           unsigned(s.dos_minor));
  std::string out =
      "# Settings of this virtual PC; change them with pcsim set, mount and lpt.\n";
  out += "dos-version = " + std::string(version) + "\n";
  out += "memory = " + std::to_string(s.memory_kb) + "\n";
  // Unset mounts and printers get no line, since parse_settings refuses an empty value for either.
  for (int d = 0; d < kDriveCount; ++d)
    if (!s.mount[d].empty())
      out += std::string("mount ") + char('A' + d) + " = " + s.mount[d] + "\n";
  for (int p = 0; p < kPrinterCount; ++p)
    if (!s.printer_route[p].empty())
      out += "lpt" + std::to_string(p + 1) + " = " + s.printer_route[p] + "\n";
  return out;
}

bool parse_settings(const std::string& text, Settings* settings,
                    std::string* error) {
  if (text.size() > kSettingsMaxSize) {
    *error = "not a settings file (too large)";
    return false;
  }
  // Lines are gathered in a fresh Settings, so a setting the text lacks takes its default, not the
  // caller's old value, and a failure halfway leaves *settings untouched.
  Settings s;
  size_t start = 0;
  for (int line_number = 1; start < text.size(); ++line_number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Without a final newline this passes the text's size, which ends the loop just the same.
    start = end + 1;
    std::string where = "line " + std::to_string(line_number) + ": ";
    // Checked before trimming. Tabs and the \r of CRLF line ends pass; the unsigned cast lets
    // bytes from 0x80 up, as in UTF-8 paths, pass too.
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') {
        *error = where + "not a settings file (control characters)";
        return false;
      }
    }
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits the line, so a value may itself contain '='.
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      *error = where + "expected \"name = value\"";
      return false;
    }
    std::string key = trim(line.substr(0, equals));
    std::string value = trim(line.substr(equals + 1));
    if (key == "dos-version") {
      if (!parse_dos_version(value, &s.dos_major, &s.dos_minor)) {
        *error = where + "dos-version must be X.Y, such as 3.30";
        return false;
      }
    } else if (key == "memory") {
      if (!parse_memory_kb(value, &s.memory_kb)) {
        *error = where + "memory must be 16 to 640 (KB)";
        return false;
      }
    } else if (key.size() == 7 && key.compare(0, 6, "mount ") == 0 &&
               key[6] >= 'A' && key[6] <= 'Z') {
      if (value.empty() || value[0] != '/') {
        *error = where + "a mount needs an absolute host directory";
        return false;
      }
      // The letter gives the index: "mount C" sets mount[2]. A repeated key overwrites the earlier
      // value, so the last line counts.
      s.mount[key[6] - 'A'] = value;
    } else if (key.size() == 4 && key.compare(0, 3, "lpt") == 0 &&
               key[3] >= '1' && key[3] <= '3') {
      if (value.empty()) {
        *error = where + "a printer needs a file, device or |command";
        return false;
      }
      s.printer_route[key[3] - '1'] = value;
    } else {
      *error = where + "unknown setting \"" + key + "\"";
      return false;
    }
  }
  *settings = s;
  return true;
}

bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  std::string_view major_text = std::string_view(text).substr(0, dot);
  std::string_view minor_text = std::string_view(text).substr(dot + 1);
  uint8_t high = 0, low = 0;
  // The minor part may have at most two digits because their number matters: "3.3" gives 3 * 10 =
  // 30, while "3.03" gives 3. Both outputs are written only once both parts have parsed.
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
