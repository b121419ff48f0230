// `pcsim show`: the screen in the terminal, so that a user sees it without
// opening a file.
#include "tools/pcsim/commands/show_command.h"

#include <cstdio>

#include "tools/pcsim/terminal/terminal_screen.h"

namespace pcsim {

int show_screen_here(const Command& c) {
  // The last row stays for the shell's prompt, so that the picture's top
  // line does not scroll away.
  if (!show_screen_in_pixels()) {
    TerminalSize size = output_size();
    show_screen(stdout, size.rows - 1, size.columns);
  }
  if (fflush(stdout) != 0) return failure(c, "cannot write the screen");
  return kSuccess;
}

int run_show(const Command& c, const Args& a) {
  if (!a.empty()) return usage_error(c, "no arguments expected");
  if (!look_at_machine(c)) return kFailure;
  return show_screen_here(c);
}

}  // namespace pcsim
