// `pcsim view`: a PCX file shown as it looked.
#ifndef TOOLS_PCSIM_COMMANDS_VIEW_COMMAND_H_
#define TOOLS_PCSIM_COMMANDS_VIEW_COMMAND_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_view(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_VIEW_COMMAND_H_
