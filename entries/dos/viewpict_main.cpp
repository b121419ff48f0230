// VIEWPICT's entry on a real DOS, called by the start-up code.
#include "programs/viewer/start_up.h"

extern "C" [[noreturn]] void dos_main() { viewpict::viewer_main(); }
