// GRAFDUMP's entry on a real DOS, called by the start-up code.
#include "programs/rasterprint/start_up.h"

extern "C" [[noreturn]] void dos_main() { grafdump::dump_main(); }
