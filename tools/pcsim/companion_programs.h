// The programs pcsim starts, installed beside it: the window monitor and
// the pixel encoder.
#ifndef TOOLS_PCSIM_COMPANION_PROGRAMS_H_
#define TOOLS_PCSIM_COMPANION_PROGRAMS_H_

#include <string>

namespace pcsim {

constexpr char kWindowMonitor[] = "pcsim-monitor";
constexpr char kPixelEncoder[] = "pcsim-pixels";

// The path of program `name` in the directory of pcsim's own executable
// (found through /proc/self/exe, so that a pcsim started by any path or
// link finds the programs installed with it); "" when that is unknown.
std::string companion_path(const char* name);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMPANION_PROGRAMS_H_
