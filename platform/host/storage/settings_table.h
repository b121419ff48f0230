// The settings a machine keeps, one row each: its key, how its value is
// read and written, its range, its field of Settings and the words of its
// messages. The settings file's reader and writer, pcsim set and pcsim
// status all ask this table, so a new setting is a row here and its field
// (with its default) in Settings.
#ifndef PLATFORM_HOST_STORAGE_SETTINGS_TABLE_H_
#define PLATFORM_HOST_STORAGE_SETTINGS_TABLE_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/machine/machine.h"

// How a setting's value is written, and which field holds it.
enum class SettingKind : uint8_t {
  kDosVersion,  // "X.Y" in dos_major and dos_minor
  kNumber,      // a whole number from min to max in `number`
  kMount,       // "mount X": an absolute host directory in mount[X]
  kPrinter,     // "lptN": a file, device or |command in printer_route[N-1]
  kChoice,      // one of `words`, its index in `choice`
};

struct SettingRow {
  // The key in the file and for pcsim set; a family of keys (kMount,
  // kPrinter) is this prefix and a drive letter or printer digit.
  const char* key;
  SettingKind kind;
  // kNumber: the field, its range and the range's unit ("KB", "seconds").
  uint16_t Settings::*number = nullptr;
  uint16_t min = 0, max = 0;
  const char* unit = nullptr;
  // kChoice: the field, the words it takes and how many, and the index
  // that goes without a line in the file (the default, so that files from
  // before the setting stay as they were).
  uint8_t Settings::*choice = nullptr;
  const char* const* words = nullptr;
  uint8_t word_count = 0;
  uint8_t quiet = 0;
  // pcsim set and status show the settings that have these (the families
  // have their own commands): "<subject> is <rule>" refuses a value of
  // pcsim set, "<label>: <value><label_unit>" is the line of status,
  // "<key> <value>" (a choice: its words) is its part of pcsim set's usage
  // and `summary` what it is in set's summary and in the completions.
  const char* subject = nullptr;
  const char* label = nullptr;
  const char* label_unit = "";
  const char* value = nullptr;
  const char* summary = nullptr;
};

// The rows in the order of a new settings file, and how many there are.
extern const SettingRow kSettingRows[];
extern const int kSettingRowCount;

// One key of the file: a row and, for a family, which drive or printer.
struct SettingKey {
  const SettingRow* row;
  int index;
};

// The number of keys of `row` (a family has one per drive or printer),
// and the text of one of them.
int setting_key_count(const SettingRow& row);
std::string setting_key_text(const SettingKey& key);

// The key that `text` names, if any.
std::optional<SettingKey> find_setting_key(std::string_view text);

// Whether pcsim set takes `row` (the families have commands of their own).
inline bool setting_is_settable(const SettingRow& row) {
  return row.subject != nullptr;
}

// The words of a choice, its default first; none for another kind.
std::vector<std::string> setting_words(const SettingRow& row);

// The value of `row` in pcsim set's usage: its placeholder ("X.Y", "KB"),
// or a choice's words, its default first ("letter|a4").
std::string setting_value_usage(const SettingRow& row);

// What a value of `row` must be, as the messages say it: "X.Y, such as
// 3.30", "16 to 640 (KB)".
std::string setting_rule(const SettingRow& row);

// Sets `key` in `*settings` from `value`; on a value it refuses, answers
// false with `*why` the settings file's message and leaves `*settings`.
bool parse_setting(const SettingKey& key, const std::string& value,
                   Settings* settings, std::string* why);

// The value of `key` in `settings` as the file writes it; none for a drive
// that is not mounted, a printer on its default route or a choice at its
// quiet word.
std::optional<std::string> setting_text(const SettingKey& key,
                                        const Settings& settings);
// The value of a setting that pcsim status shows, as the file would write
// it, its quiet word included.
std::string setting_shown(const SettingRow& row, const Settings& settings);

// The DOS version as its setting takes it: "X.Y", 3.3 also meaning 3.30.
bool parse_dos_version(const std::string& text, uint8_t* major, uint8_t* minor);
// The memory setting's value in KB, in its row's range.
bool parse_memory_kb(const std::string& text, uint16_t* kb);

#endif  // PLATFORM_HOST_STORAGE_SETTINGS_TABLE_H_
