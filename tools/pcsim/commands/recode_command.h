// `pcsim recode`: a PCX file written again, its rows coded anew, for a
// file too long for the viewer or one that other decoders cannot read.
#ifndef TOOLS_PCSIM_COMMANDS_RECODE_COMMAND_H_
#define TOOLS_PCSIM_COMMANDS_RECODE_COMMAND_H_

#include "tools/pcsim/session.h"

namespace pcsim {

int run_recode(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_RECODE_COMMAND_H_
