// The window monitor's process: all of it is in monitor_main.
#include "tools/monitor/monitor.h"

#ifdef __SANITIZE_ADDRESS__
// In the sanitizer build: SDL's system libraries (X11, D-Bus) keep memory
// to the process's end, in stacks too short to tell them by.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) { return monitor_main(argc, argv); }
