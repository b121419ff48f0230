// The rows of the settings and the reading and writing of each kind of
// value.
#include "platform/host/storage/settings_table.h"

#include <cstdio>

#include "platform/host/storage/parse_integer.h"

namespace {

// Turns settings between text and the fields of Settings, driven by a constant table of rows. A
// key's text is first resolved by find_setting_key to a row and an index; parse_setting then
// stores a value through the row's member pointer or the index, and setting_text goes the opposite
// way. The usage, rule and display texts come from the same rows, so messages follow the ranges
// and words that parsing uses. Nothing here keeps state between calls: results go to the caller's
// Settings or come back as strings.
constexpr const char* kOffOn[] = {"off", "on"};
// A word's position is the number stored in the Settings field, so reordering the words would
// change what stored values mean: a4 is 1.
constexpr const char* kPapers[] = {"letter", "a4"};

}  // namespace

// clang-format off
const SettingRow kSettingRows[] = {
    {.key = "dos-version", .kind = SettingKind::kDosVersion,
     .subject = "a DOS version", .label = "dos version", .value = "X.Y",
     .summary = "the DOS version"},
    {.key = "memory", .kind = SettingKind::kNumber,
     .number = &Settings::memory_kb, .min = 16, .max = 640, .unit = "KB",
     .subject = "memory", .label = "memory", .label_unit = " KB",
     .value = "KB", .summary = "the memory size"},
    {.key = "printer-timeout", .kind = SettingKind::kNumber,
     .number = &Settings::printer_timeout_s, .min = 1, .max = 3600,
     .unit = "seconds", .subject = "the printer time-out",
     .label = "printer time-out", .label_unit = " s", .value = "S",
     .summary = "the printers' time-out"},
    {.key = "print-job-idle", .kind = SettingKind::kNumber,
     .number = &Settings::print_job_idle_s, .min = 0, .max = 3600,
     .unit = "seconds", .subject = "the print job idle time",
     .label = "print job idle", .label_unit = " s", .value = "S",
     .summary = "the print job idle time"},
    {.key = "print-command-timeout", .kind = SettingKind::kNumber,
     .number = &Settings::print_command_timeout_s, .min = 1, .max = 3600,
     .unit = "seconds", .subject = "the print command time-out",
     .label = "print command time-out", .label_unit = " s", .value = "S",
     .summary = "the print command time-out"},
    {.key = "paper", .kind = SettingKind::kChoice,
     .choice = &Settings::paper, .words = kPapers, .word_count = 2,
     .subject = "paper", .label = "paper", .summary = "the paper"},
    {.key = "wait-display", .kind = SettingKind::kChoice,
     .choice = &Settings::wait_display, .words = kOffOn, .word_count = 2,
     .quiet = 1, .subject = "wait-display", .label = "wait display",
     .summary = "whether a program waiting for a key at its terminal shows "
                "the screen there"},
    {.key = "mount ", .kind = SettingKind::kMount},
    {.key = "lpt", .kind = SettingKind::kPrinter},
};
// clang-format on
const int kSettingRowCount = sizeof kSettingRows / sizeof kSettingRows[0];

namespace {

// The first letter or digit of a family's keys.
char family_first(const SettingRow& row) {
  // Index 0 is thus drive A or printer 1, and lpt with index 2 becomes lpt3.
  return row.kind == SettingKind::kMount ? 'A' : '1';
}

}  // namespace

// Also the bound on SettingKey::index, which parse_setting and setting_text use unchecked on the
// mount and printer_route arrays.
int setting_key_count(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::kMount: return kDriveCount;
    case SettingKind::kPrinter: return kPrinterCount;
    default: return 1;
  }
}

std::string setting_key_text(const SettingKey& key) {
  if (setting_key_count(*key.row) == 1) return key.row->key;
  // The mount prefix ends in a space of its own, so index 2 gives "mount C".
  return key.row->key +
         std::string(1, char(family_first(*key.row) + key.index));
}

std::optional<SettingKey> find_setting_key(std::string_view text) {
  for (int r = 0; r < kSettingRowCount; ++r) {
    const SettingRow& row = kSettingRows[r];
    std::string_view key = row.key;
    int count = setting_key_count(row);
    if (count == 1) {
      if (text == key) return SettingKey{&row, 0};
      continue;
    }
    // The length test comes first: it refuses "lpt" and "lpt12", and guarantees that the last
    // character is the one right after the prefix.
    if (text.size() != key.size() + 1 || text.substr(0, key.size()) != key)
      continue;
    // "lpt2" gives '2' - '1' = 1, while "lpt0" gives -1 and is refused below.
    int index = text.back() - family_first(row);
    if (index >= 0 && index < count) return SettingKey{&row, index};
  }
  return std::nullopt;
}

std::vector<std::string> setting_words(const SettingRow& row) {
  std::vector<std::string> words;
  if (row.kind != SettingKind::kChoice) return words;
  // The default comes from a freshly built Settings, so the row needs no copy of it that could
  // drift.
  int first = Settings().*row.choice;
  words.push_back(row.words[first]);
  for (int w = 0; w < row.word_count; ++w)
    if (w != first) words.push_back(row.words[w]);
  return words;
}

std::string setting_value_usage(const SettingRow& row) {
  if (row.kind != SettingKind::kChoice) return row.value ? row.value : "";
  std::string usage;
  for (const std::string& word : setting_words(row))
    usage += (usage.empty() ? "" : "|") + word;
  return usage;
}

// A mount or printer row must not reach the last return, as its unit is null; parse_setting
// answers for those kinds with messages of their own.
std::string setting_rule(const SettingRow& row) {
  if (row.kind == SettingKind::kDosVersion) return "X.Y, such as 3.30";
  if (row.kind == SettingKind::kChoice) {
    std::string rule;
    // The last word is joined by "or", earlier ones by commas: "letter or a4".
    for (int w = 0; w < row.word_count; ++w)
      rule += (w == 0                    ? ""
               : w + 1 == row.word_count ? " or "
                                         : ", ") +
              std::string(row.words[w]);
    return rule;
  }
  return std::to_string(row.min) + " to " + std::to_string(row.max) + " (" +
         row.unit + ")";
}

bool parse_setting(const SettingKey& key, const std::string& value, Settings* s,
                   std::string* why) {
  const SettingRow& row = *key.row;
  bool taken = false;
  switch (row.kind) {
    case SettingKind::kDosVersion:
      taken = parse_dos_version(value, &s->dos_major, &s->dos_minor);
      break;
    case SettingKind::kNumber:
      taken = parse_integer<uint16_t>(value, 9, row.min, row.max,
                                      &(s->*row.number));
      break;
    case SettingKind::kMount:
      if (value.empty() || value[0] != '/') {
        *why = "a mount needs an absolute host directory";
        return false;
      }
      s->mount[key.index] = value;
      return true;
    case SettingKind::kPrinter:
      if (value.empty()) {
        *why = "a printer needs a file, device or |command";
        return false;
      }
      s->printer_route[key.index] = value;
      return true;
    case SettingKind::kChoice:
      // The index of the matching word is what gets stored, so "a4" sets 1; matching is exact,
      // including case.
      for (int w = 0; w < row.word_count && !taken; ++w) {
        if (value != row.words[w]) continue;
        s->*row.choice = uint8_t(w);
        taken = true;
      }
      break;
  }
  // The rule is built from the row's own limits, as in "memory must be 16 to 640 (KB)".
  if (!taken) *why = std::string(row.key) + " must be " + setting_rule(row);
  return taken;
}

std::optional<std::string> setting_text(const SettingKey& key,
                                        const Settings& s) {
  const SettingRow& row = *key.row;
  const std::string* text = nullptr;
  switch (row.kind) {
    case SettingKind::kDosVersion: {
      char version[16];
      // The minor number needs its two digits: 3 and 3 is written "3.03", since "3.3" would be
      // read back as 3.30.
      snprintf(version, sizeof version, "%u.%02u", unsigned(s.dos_major),
               unsigned(s.dos_minor));
      return version;
    }
    case SettingKind::kNumber: return std::to_string(s.*row.number);
    case SettingKind::kMount: text = &s.mount[key.index]; break;
    case SettingKind::kPrinter: text = &s.printer_route[key.index]; break;
    case SettingKind::kChoice:
      // The quiet index has to equal the field's default in Settings: with no line in the file, a
      // reader starting from defaults would otherwise end up with a different choice.
      if (s.*row.choice == row.quiet) return std::nullopt;
      return row.words[s.*row.choice];
  }
  // An empty string stands for an unmounted drive or a default printer route; parse_setting
  // refuses empty values, so the two can't be confused.
  if (text->empty()) return std::nullopt;
  return *text;
}

std::string setting_shown(const SettingRow& row, const Settings& s) {
  // Read directly because setting_text gives nothing for the quiet word, which would show as
  // blank.
  if (row.kind == SettingKind::kChoice) return row.words[s.*row.choice];
  return setting_text({&row, 0}, s).value_or("");
}

bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  std::string_view major_text = std::string_view(text).substr(0, dot);
  // The length of this part matters as well as its value: one digit counts tenths, so "3.3" gives
  // 30 but "3.03" gives 3.
  std::string_view minor_text = std::string_view(text).substr(dot + 1);
  // Both halves are parsed into locals, so a bad minor part leaves the caller's major untouched.
  uint8_t high = 0, low = 0;
  if (!parse_integer<uint8_t>(major_text, 9, 0, 99, &high) ||
      !parse_integer<uint8_t>(minor_text, 2, 0, 99, &low))
    return false;
  *major = high;
  *minor = uint8_t(minor_text.size() == 1 ? low * 10 : low);
  return true;
}

bool parse_memory_kb(const std::string& text, uint16_t* kb) {
  // A scratch Settings lets the table's row do the range check, and *kb changes only on success.
  Settings s;
  std::string why;
  // The lookup is dereferenced unchecked, so the table must keep a row whose key is exactly
  // "memory".
  if (!parse_setting(*find_setting_key("memory"), text, &s, &why)) return false;
  *kb = s.memory_kb;
  return true;
}
