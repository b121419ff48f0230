// The pcsim tool's process: all of it is in pcsim_main.
#include "tools/pcsim/command_table.h"

int main(int argc, char** argv) { return pcsim_main(argc, argv); }
