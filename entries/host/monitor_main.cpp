// The window monitor's process: all of it is in monitor_main.
#include "tools/monitor/monitor.h"

int main(int argc, char** argv) { return monitor_main(argc, argv); }
