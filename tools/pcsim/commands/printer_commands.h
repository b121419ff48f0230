// The printer commands: routes, bytes sent to a printer, and the end of
// its open print job.
#ifndef TOOLS_PCSIM_COMMANDS_PRINTER_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_PRINTER_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_lpt(const Command& c, const Args& a);
int run_lpt_send(const Command& c, const Args& a);
int run_lpt_end(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_PRINTER_COMMANDS_H_
