// Finding the machine directory from the environment.
#include "platform/host/storage/machine_directory.h"

#include <stdlib.h>

#include <filesystem>

bool machine_directory_path(std::string* path, std::string* error) {
  const char* chosen = getenv("PCSIM_MACHINE");
  std::string result;
  if (chosen && *chosen) {
    result = chosen;
  } else {
    const char* state_home = getenv("XDG_STATE_HOME");
    if (state_home && state_home[0] == '/') {
      result = std::string(state_home) + "/pcsim";
    } else {
      // Only the environment is asked: the user database is not looked up,
      // which a statically linked program could not do reliably.
      const char* home = getenv("HOME");
      if (!home || !*home) {
        *error = "no machine directory: set PCSIM_MACHINE or HOME";
        return false;
      }
      result = std::string(home) + "/.local/state/pcsim";
    }
  }
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(result, ignored);
  *path = absolute.empty() ? result : absolute.lexically_normal().string();
  while (path->size() > 1 && path->back() == '/') path->pop_back();
  return true;
}

bool make_machine_directory(const std::string& path, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(path, code);
  if (!code) return true;
  *error = "cannot create machine directory " + path + ": " + code.message();
  return false;
}
