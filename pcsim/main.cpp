// The pcsim tool's process: all of it is in pcsim_main.
#include "pcsim/commands.h"

int main(int argc, char** argv) { return pcsim_main(argc, argv); }
