// The machine commands: status, settings and a fresh machine.
#ifndef TOOLS_PCSIM_COMMANDS_MACHINE_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_MACHINE_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_status(const Command& c, const Args& a);
int run_set(const Command& c, const Args& a);
int run_reset(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_MACHINE_COMMANDS_H_
