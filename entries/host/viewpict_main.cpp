// The host process of VIEWPICT: the machine is loaded, then the program runs
// and ends itself through DOS terminate, which saves the machine and, after
// an error, says on standard error what its number means.
#include "entries/host/drive_note.h"
#include "entries/host/error_notes.h"
#include "platform/host/run/program_entry.h"
#include "programs/viewer/start_up.h"

int main(int argc, char** argv) {
  machine_start(argc, argv);
  set_error_note(viewer_error_note);
  set_terminal_note(viewer_terminal_note);
  watch_shown_errors();
  viewpict::viewer_main();
}
