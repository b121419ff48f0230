// The screen commands: mode, pixels, screenshot, cursor and page.
#ifndef TOOLS_PCSIM_COMMANDS_SCREEN_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_SCREEN_COMMANDS_H_

#include <string>

#include "tools/pcsim/session.h"

namespace pcsim {

int run_mode(const Command& c, const Args& a);
int run_draw(const Command& c, const Args& a);
int run_pixels(const Command& c, const Args& a);
int run_screenshot(const Command& c, const Args& a);
// Writes the loaded machine's screen to `path` as `pcsim screenshot` does;
// a failure has been reported when not kSuccess.
int write_screenshot(const Command& c, const std::string& path);
int run_cursor(const Command& c, const Args& a);
int run_page(const Command& c, const Args& a);
int run_cursor_shape(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_SCREEN_COMMANDS_H_
