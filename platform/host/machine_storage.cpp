// A machine's settings and state files: read and parsed at load, formatted
// and written at save when their contents changed.
#include "platform/host/machine_storage.h"

#include "platform/host/settings_file.h"
#include "platform/host/state_file.h"
#include "platform/host/whole_file.h"

namespace {

constexpr char kSettingsName[] = "settings";
constexpr char kStateName[] = "state";

// Writes `bytes` as the file `name` of `m`'s directory unless `stored`
// says that it holds them already, and records them in `stored`.
bool save_file(const Machine& m, const char* name, std::string bytes,
               std::optional<std::string>* stored, std::string* error) {
  if (*stored == bytes) return true;
  if (!replace_whole_file(m.directory + "/" + name, bytes, error))
    return false;
  *stored = std::move(bytes);
  return true;
}

}  // namespace

bool machine_load(Machine* m, bool state_too, bool* first_use,
                  std::string* error) {
  m->settings = Settings();
  m->stored_settings.reset();
  m->stored_state.reset();
  std::string path = m->directory + "/" + kSettingsName;
  std::string bytes, why;
  FileRead read =
      read_whole_file(path, &bytes, error, FileKinds::kRegularOnly);
  if (read == FileRead::kFailed) return false;
  if (read == FileRead::kRead) {
    if (!parse_settings(bytes, &m->settings, &why)) {
      *error = path + ": " + why;
      return false;
    }
    m->stored_settings = std::move(bytes);
  }
  *first_use = read == FileRead::kMissing;
  if (!state_too) return true;

  path = m->directory + "/" + kStateName;
  read = read_whole_file(path, &bytes, error, FileKinds::kRegularOnly);
  if (read == FileRead::kFailed) return false;
  if (read == FileRead::kRead) {
    if (!parse_state(bytes, m, &why)) {
      *error = path + ": " + why;
      return false;
    }
    m->stored_state = std::move(bytes);
  }
  *first_use = read == FileRead::kMissing;
  return true;
}

bool machine_save(Machine* m, bool state_too, std::string* error) {
  if (!save_file(*m, kSettingsName, format_settings(m->settings),
                 &m->stored_settings, error))
    return false;
  return !state_too || save_file(*m, kStateName, format_state(*m),
                                 &m->stored_state, error);
}
