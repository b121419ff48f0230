// The adapter commands: video memory in and out of files, and its plane
// registers.
#ifndef TOOLS_PCSIM_COMMANDS_ADAPTER_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_ADAPTER_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_memory(const Command& c, const Args& a);
int run_adapter(const Command& c, const Args& a);

// The summary of `memory` in the help, naming the modes from their rows.
std::string memory_summary();

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_ADAPTER_COMMANDS_H_
