// `pcsim monitor`: the machine's screen watched live, in a window where a
// display is at hand, else in the terminal.
#ifndef TOOLS_PCSIM_COMMANDS_MONITOR_COMMAND_H_
#define TOOLS_PCSIM_COMMANDS_MONITOR_COMMAND_H_

#include "tools/pcsim/session.h"

namespace pcsim {

int run_monitor(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_MONITOR_COMMAND_H_
