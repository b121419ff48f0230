// The monitor's window: the screen of a machine directory, looked at
// without its lock and drawn again within a poll of any change, the text
// cursor blinking; keys typed in it go to the typist (key_typist.h).
#ifndef TOOLS_MONITOR_MONITOR_WINDOW_H_
#define TOOLS_MONITOR_MONITOR_WINDOW_H_

#include <string>

struct MonitorOptions {
  bool square = false;  // the screen's own pixels, not the 4:3 picture
  bool smooth = false;  // blend neighbouring pixels when scaling
  int scale = 0;        // a whole scale (window_picture.h); 0 fits the window
};

// Shows the machine of `directory` until the window is closed or Ctrl-Q
// is typed in it: 0, or 1 after a one-line message on stderr when the
// window cannot be made or the machine cannot be read at the start. A
// machine that cannot be read later (its directory removed, its state
// damaged) is not shown: the window and its title say why, and keys
// typed meanwhile are dropped, until it can be read again.
int run_monitor_window(const std::string& directory,
                       const MonitorOptions& options);

#endif  // TOOLS_MONITOR_MONITOR_WINDOW_H_
