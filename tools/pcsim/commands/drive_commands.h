// The drive commands: mounts and current directories.
#ifndef TOOLS_PCSIM_COMMANDS_DRIVE_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_DRIVE_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_mount(const Command& c, const Args& a);
int run_unmount(const Command& c, const Args& a);
int run_cd(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_DRIVE_COMMANDS_H_
