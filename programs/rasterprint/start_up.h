// The printer-dump program from entry to exit: the start-up tests, the
// help page, the options, the mode check, the print and the exit code.
// exit_code and command_tail are in dump_data.h.
#ifndef PROGRAMS_RASTERPRINT_START_UP_H_
#define PROGRAMS_RASTERPRINT_START_UP_H_

namespace grafdump {

// Runs the whole program and ends the process through DOS with exit_code.
// Starts with reset_program, so it can run again in one process.
[[noreturn]] void dump_main();

// Puts GRAFDUMP's record and the display library's back to their load
// values, with the library's switches set for this program.
void reset_program();

// The DOS version test (32765), the memory-block shrink (32767), then the
// copy of the command tail. Errors are reported at once.
void dump_start_up();

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_START_UP_H_
