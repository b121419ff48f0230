// The window monitor's process, `pcsim-monitor`, which `pcsim monitor`
// starts where a display is at hand: its options, the machine directory
// that pcsim uses, the typist and the window.
#ifndef TOOLS_MONITOR_MONITOR_H_
#define TOOLS_MONITOR_MONITOR_H_

// pcsim-monitor [--square] [--scale N] [--smooth]: 0 when the window is
// closed, 1 after a failure, 2 after a usage error, each with one line on
// stderr.
int monitor_main(int argc, char** argv);

#endif  // TOOLS_MONITOR_MONITOR_H_
