// The companion programs' place: pcsim's own directory.
#include "tools/pcsim/companion_programs.h"

#include <filesystem>

namespace pcsim {

std::string companion_path(const char* name) {
  std::error_code code;
  std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", code);
  if (code) return "";
  return (self.parent_path() / name).string();
}

}  // namespace pcsim
