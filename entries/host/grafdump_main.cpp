// The host process of GRAFDUMP: the machine is loaded, then the program runs
// and ends itself through DOS terminate, which saves the machine.
#include "platform/host/machine/program_entry.h"
#include "programs/rasterprint/start_up.h"

int main(int argc, char** argv) {
  machine_start(argc, argv);
  grafdump::dump_main();
}
