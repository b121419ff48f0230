// The printer-dump program from entry to exit: the start-up tests, the
// help page, the options, the mode check, the print and the exit code.
#ifndef PROGRAMS_RASTERPRINT_START_UP_H_
#define PROGRAMS_RASTERPRINT_START_UP_H_

#include <stdint.h>

// The command tail as DOS passed it (at most 127 characters), its carriage
// return, and one more carriage return.
constexpr uint16_t command_tail_capacity = 129;
extern uint8_t command_tail[command_tail_capacity];

// 0 at load; 1 after any failure; handed to DOS at exit.
extern uint8_t exit_code;

// Runs the whole program and ends the process through DOS with exit_code.
// Starts by putting every program-wide variable back to its load value, so
// it can run again in one process.
[[noreturn]] void dump_main();

// The DOS version test (32765), the memory-block shrink (32767), then the
// copy of the command tail. Errors are reported at once.
void dump_start_up();

#endif  // PROGRAMS_RASTERPRINT_START_UP_H_
