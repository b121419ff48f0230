// The monitor in a terminal: the machine's screen drawn live on the
// terminal's alternate screen, and keys typed there put into the machine.
#ifndef TOOLS_PCSIM_TERMINAL_TERMINAL_MONITOR_H_
#define TOOLS_PCSIM_TERMINAL_TERMINAL_MONITOR_H_

#include <string>

struct MonitorOptions {
  bool square = false;  // square pixels instead of the monitor's 4:3
  int scale = 0;        // whole-number scale of a pixel picture; 0 to fit
};

// Watches the machine of `directory` from the terminal on standard input
// and output until Ctrl-] or SIGINT, SIGTERM or SIGHUP, then puts the
// terminal back. Redraws within a few tens of milliseconds of a change to
// the machine's files and on a resize; every other key typed (Ctrl-C too)
// goes into the machine (deliver_keys), in the order typed, while the
// monitor goes on drawing. A machine that cannot be shown (its directory
// removed, its state unreadable) is not: the screen says why, and keys
// typed meanwhile are dropped. False with `error` when it cannot start (no
// terminal), or when it ends with the machine not shown, saying why, once
// the terminal is back.
bool run_terminal_monitor(const std::string& directory,
                          const MonitorOptions& options, std::string* error);

#endif  // TOOLS_PCSIM_TERMINAL_TERMINAL_MONITOR_H_
