// The machine commands: status, settings and a fresh machine.
#ifndef TOOLS_PCSIM_COMMANDS_MACHINE_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_MACHINE_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_status(const Command& c, const Args& a);
int run_set(const Command& c, const Args& a);
// set's usage and summary, from the settings table: a setting there is a
// setting of pcsim set.
std::string set_usage();
std::string set_summary();
int run_reset(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_MACHINE_COMMANDS_H_
