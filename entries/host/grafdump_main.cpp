// The host process of GRAFDUMP: the machine is loaded, then the program runs
// and ends itself through DOS terminate, which saves the machine and, after
// an error, says on standard error what its number means.
#include "entries/host/error_notes.h"
#include "platform/host/run/program_entry.h"
#include "programs/rasterprint/start_up.h"

int main(int argc, char** argv) {
  machine_start(argc, argv);
  set_error_note(dump_error_note);
  watch_shown_errors();
  grafdump::dump_main();
}
