// A machine's settings and state files: read and parsed at load, formatted
// and written at save when their contents changed.
#include "platform/host/storage/machine_storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/storage/settings_file.h"
#include "platform/host/storage/state_file.h"
#include "platform/host/storage/state_store.h"
#include "platform/host/storage/whole_file.h"

namespace {

constexpr char kSettingsName[] = "settings";
constexpr char kStateName[] = "state";
constexpr char kPublishedName[] = "published";

// A file the user made read-only is not to be replaced by the rename of a
// save; the run stops before it begins instead. A file without any write
// permission counts too, for the superuser, whom access() always lets write.
// `info` is the file's status as it was read.
bool refuse_read_only(const std::string& path, const struct stat& info,
                      std::string* error) {
  if ((info.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0)
    return false;
  *error = path + " is read-only; make it writable to use this machine";
  return true;
}

// Writes `bytes` as the file `name` of the directory of `files` unless
// `stored` says that it holds them already, and records them in `stored`.
bool save_file(const MachineFiles& files, const char* name, std::string bytes,
               std::optional<std::string>* stored, std::string* error) {
  if (*stored && **stored == bytes) return true;
  if (!replace_whole_file(files.directory + "/" + name, bytes, error))
    return false;
  *stored = std::move(bytes);
  return true;
}

// Writes the state of `source` as the state file of `files`, from the
// adapter's pages as they are rather than a copy of the screen made to be
// written, and keeps what the file then holds as the record of `files`.
bool save_machine_state(const Machine& source, MachineFiles* files,
                        std::string* error) {
  return save_state(files->directory + "/" + kStateName, source,
                    &files->stored_state, error);
}

// Writes `m`'s settings when their text changes, after making sure that
// the text reads back as them, and records what the file then says.
bool save_settings(const Machine& m, MachineFiles* files, std::string* error) {
  std::string settings =
      files->stored_settings
          ? update_settings(*files->stored_settings, m.settings)
          : format_settings(m.settings);
  // A value the file cannot hold as it is (one that would read as a
  // comment) must not make the next load fail.
  Settings back;
  std::string why;
  if (!parse_settings(settings, &back, &why) ||
      format_settings(back) != format_settings(m.settings)) {
    *error = "cannot save " + files->directory + "/" + kSettingsName + ": " +
             (why.empty() ? "a value would not read back as it is" : why) +
             "; the previous file is kept";
    return false;
  }
  if (!save_file(*files, kSettingsName, std::move(settings),
                 &files->stored_settings, error))
    return false;
  files->stored_settings_values = m.settings;
  return true;
}

}  // namespace

bool machine_load(Machine* m, MachineFiles* files, bool state_too,
                  bool* first_use, std::string* error) {
  m->settings = Settings();
  files->stored_settings.reset();
  files->stored_state.reset();
  std::string path = files->directory + "/" + kSettingsName;
  std::string bytes, why;
  struct stat info;
  FileRead read = read_whole_file(path, &bytes, error, FileKinds::kRegularOnly,
                                  SIZE_MAX, &info);
  if (read == FileRead::kFailed ||
      (read == FileRead::kRead && refuse_read_only(path, info, error)))
    return false;
  if (read == FileRead::kRead) {
    if (!parse_settings(bytes, &m->settings, &why)) {
      *error = path + ": " + why;
      return false;
    }
    files->stored_settings = std::move(bytes);
    files->stored_settings_values = m->settings;
  }
  *first_use = read == FileRead::kMissing;
  if (!state_too) return true;

  path = files->directory + "/" + kStateName;
  StoredBytes state;
  read = load_state(path, m, &state, error, &info);
  if (read == FileRead::kFailed ||
      (read == FileRead::kRead && refuse_read_only(path, info, error)))
    return false;
  if (read == FileRead::kRead) files->stored_state = std::move(state);
  *first_use = read == FileRead::kMissing;
  return true;
}

bool machine_save_keys_taken(MachineFiles* files, std::string* error) {
  if (!files->stored_state || state_key_count(files->stored_state->view()) == 0)
    return true;
  Machine stored;
  std::string why;
  if (!parse_state(files->stored_state->view(), &stored, &why)) {
    *error = files->directory + "/" + kStateName + ": " + why;
    return false;
  }
  stored.keyboard = KeyBuffer();
  return save_machine_state(stored, files, error);
}

bool machine_save(const Machine& m, MachineFiles* files, bool state_too,
                  std::string* error) {
  // Settings as the file holds them need no new text, nor its check.
  if ((!files->stored_settings ||
       m.settings != files->stored_settings_values) &&
      !save_settings(m, files, error))
    return false;
  if (!state_too || (files->stored_state &&
                     state_unchanged(files->directory + "/" + kStateName,
                                     *files->stored_state, m)))
    return true;
  return save_machine_state(m, files, error);
}

void machine_unpublish(const std::string& directory) {
  unlink((directory + "/" + kPublishedName).c_str());
}

bool machine_publish(const std::string& directory,
                     const std::string& state_bytes, std::string* error) {
  return replace_whole_file(directory + "/" + kPublishedName, state_bytes,
                            error, AtLink::kReplace);
}

bool machine_load_published(Machine* m, MachineFiles* files, bool* found,
                            std::string* error) {
  *found = false;
  struct stat published;
  std::string path = files->directory + "/" + kPublishedName;
  if (stat(path.c_str(), &published) != 0) return true;
  for (const char* name : {kStateName, "lock"}) {
    struct stat other;
    if (stat((files->directory + "/" + name).c_str(), &other) == 0 &&
        (other.st_mtim.tv_sec > published.st_mtim.tv_sec ||
         (other.st_mtim.tv_sec == published.st_mtim.tv_sec &&
          other.st_mtim.tv_nsec > published.st_mtim.tv_nsec)))
      return true;
  }
  bool first_use = false;
  if (!machine_load(m, files, false, &first_use, error)) return false;
  std::string bytes, why;
  FileRead read = read_whole_file(path, &bytes, error, FileKinds::kRegularOnly);
  if (read == FileRead::kMissing) return true;
  if (read == FileRead::kFailed) return false;
  if (!parse_state(bytes, m, &why)) {
    *error = path + ": " + why;
    return false;
  }
  *found = true;
  return true;
}
