// The pcsim tool's process: all of it is in pcsim_main.
#include "tools/pcsim/commands.h"

int main(int argc, char** argv) { return pcsim_main(argc, argv); }
