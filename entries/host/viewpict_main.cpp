// The host process of VIEWPICT: the machine is loaded, then the program runs
// and ends itself through DOS terminate, which saves the machine.
#include "platform/host/machine/program_entry.h"
#include "programs/viewer/start_up.h"

int main(int argc, char** argv) {
  machine_start(argc, argv);
  viewpict::viewer_main();
}
