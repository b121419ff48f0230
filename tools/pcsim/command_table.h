// pcsim, the control tool of the virtual PC: shows and changes the machine
// of the machine directory through the same services the programs use,
// under the same lock.
#ifndef TOOLS_PCSIM_COMMAND_TABLE_H_
#define TOOLS_PCSIM_COMMAND_TABLE_H_

#include <vector>

#include "tools/pcsim/session.h"

namespace pcsim {

// pcsim's commands in the order its help lists them, and the help itself
// last: what the help, the completions and the manual's checks ask.
const std::vector<Command>& pcsim_commands();

}  // namespace pcsim

// Runs `pcsim ARGS...` (argv[0] is the tool itself) and answers the exit
// status: 0 success, 1 failure, 2 usage error. Messages are one line on
// standard error; what a command shows goes to standard output.
int pcsim_main(int argc, char** argv);

#endif  // TOOLS_PCSIM_COMMAND_TABLE_H_
