// The screen commands: mode, pixels, screenshot, cursor and page.
#ifndef TOOLS_PCSIM_COMMANDS_SCREEN_COMMANDS_H_
#define TOOLS_PCSIM_COMMANDS_SCREEN_COMMANDS_H_

#include <string>

#include "tools/pcsim/formats/host_file.h"
#include "tools/pcsim/session.h"

namespace pcsim {

int run_mode(const Command& c, const Args& a);
int run_draw(const Command& c, const Args& a);
int run_pixels(const Command& c, const Args& a);
int run_screenshot(const Command& c, const Args& a);
// Writes the loaded machine's screen as `pcsim screenshot` does into
// `out`, opened on `path`, and finishes it (tools/pcsim/formats/host_file.h):
// out->close() then puts it in place. False with `error`.
bool write_screenshot(const std::string& path, HostFile* out,
                      std::string* error);
int run_cursor(const Command& c, const Args& a);
int run_page(const Command& c, const Args& a);
int run_cursor_shape(const Command& c, const Args& a);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMMANDS_SCREEN_COMMANDS_H_
