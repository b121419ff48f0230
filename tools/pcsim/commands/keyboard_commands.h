// The keyboard commands: typing keys, and listing or emptying the buffer.
#ifndef TOOLS_PCSIM_COMMANDS_KEYBOARD_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_KEYBOARD_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_type(const Command& c, const Args& a);
int run_keys(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_KEYBOARD_COMMANDS_H_
