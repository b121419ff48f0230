// `pcsim show`: the screen drawn in this terminal.
#ifndef TOOLS_PCSIM_COMMANDS_SHOW_COMMAND_H_
#define TOOLS_PCSIM_COMMANDS_SHOW_COMMAND_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_show(const Command& c, const Args& a);
// Draws the loaded machine's screen on standard output as `pcsim show`
// does; a failure has been reported when not kSuccess.
int show_screen_here(const Command& c);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_SHOW_COMMAND_H_
