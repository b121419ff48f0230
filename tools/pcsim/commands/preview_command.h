// `pcsim preview`: a print rendered as pages.
#ifndef TOOLS_PCSIM_COMMANDS_PREVIEW_COMMAND_H_
#define TOOLS_PCSIM_COMMANDS_PREVIEW_COMMAND_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_preview(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_PREVIEW_COMMAND_H_
