// `pcsim monitor`: the window monitor, pcsim-monitor beside pcsim, started
// in pcsim's place where a display is at hand; the terminal monitor
// otherwise.
#include "tools/pcsim/commands/monitor_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/storage/machine_directory.h"
#include "tools/pcsim/companion_programs.h"
#include "tools/pcsim/terminal/terminal_monitor.h"

namespace pcsim {
namespace {

// Tells only that a display is named in the environment, not that it answers. A variable set to an
// empty string counts as unset.
bool display_at_hand() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

// Reads the options once for both monitors: `options` serves the terminal one, and `passed`
// repeats for the window those it takes.
int run_monitor(const Command& c, const Args& a) {
  MonitorOptions options;
  bool terminal = false;
  std::vector<std::string> passed;  // the options the window takes
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--terminal") {
      terminal = true;
    } else if (a[i] == "--square") {
      options.square = true;
      passed.push_back(a[i]);
    } else if (a[i] == "--smooth") {
      passed.push_back(a[i]);  // the window's; a terminal draws cells
    } else if (a[i] == "--scale" && i + 1 < a.size()) {
      long scale = 0;
      if (!parse_number(a[i + 1], 1, 16, &scale))
        return usage_error(c, "the scale is 1 to 16");
      options.scale = int(scale);
      passed.push_back(a[i]);
      // The increment steps over the value, so the loop does not take it for an option of its own.
      passed.push_back(a[++i]);
    } else {
      return usage_error(c, "no option \"" + a[i] + "\"");
    }
  }
  std::string directory, error;
  // Looked up before either monitor is chosen, so a failure is reported here even when the window
  // would have been started.
  if (!machine_directory_path(&directory, &error)) return failure(c, error);
  if (!terminal && display_at_hand()) {
    std::string window = companion_path(kWindowMonitor);
    if (!window.empty() && access(window.c_str(), X_OK) == 0) {
      std::vector<char*> argv = {const_cast<char*>(kWindowMonitor)};
      // The pointers lead into the strings of `passed`, which must stay unchanged until execv; the
      // null pointer after them ends the list.
      for (std::string& option : passed) argv.push_back(option.data());
      argv.push_back(nullptr);
      // On success execv does not return, as the window has replaced this process. Coming back
      // means it failed, and control falls through to the message and the terminal.
      execv(window.c_str(), argv.data());
    }
    fprintf(stderr,
            "pcsim monitor: no window (%s cannot be started); drawing in the "
            "terminal\n",
            window.empty() ? kWindowMonitor : window.c_str());
  }
  if (!run_terminal_monitor(directory, options, &error))
    return failure(c, error);
  return kSuccess;
}

}  // namespace pcsim
