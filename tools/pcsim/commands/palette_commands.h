// The palette command.
#ifndef TOOLS_PCSIM_COMMANDS_PALETTE_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_PALETTE_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_palette(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_PALETTE_COMMANDS_H_
