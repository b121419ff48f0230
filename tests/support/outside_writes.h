// What a user may do to a machine's state file with the ordinary tools
// while a program or a monitor holds the machine: cp of a saved state
// (which rewrites the file in place), truncate, a rewrite in place. The
// tests of the programs, of the terminal monitor and of the window
// monitor run each against their machine.
#ifndef TESTS_SUPPORT_OUTSIDE_WRITES_H_
#define TESTS_SUPPORT_OUTSIDE_WRITES_H_

#include <string>
#include <vector>

#include "tests/support/run_program.h"

// Saved states of another machine to copy over one in mode 19, kept in a
// directory of their own: `same_size`, a whole drawn screen, of the size
// of a state file after `pcsim mode 19` on a new machine; `smaller`, the
// state of a machine just switched on.
struct OutsideStates {
  TempDir dir;
  std::string same_size, smaller;
  OutsideStates();
};

struct OutsideWrite {
  const char* name;
  // The command that makes the change to the state file `state`.
  std::vector<std::string> (*command)(const std::string& state,
                                      const OutsideStates& states);
};
extern const OutsideWrite kOutsideWrites[4];

// Runs `write` on the state file of `m`; fails the current test when the
// tool fails.
void make_outside_write(const OutsideWrite& write, const TestMachine& m,
                        const OutsideStates& states);

#endif  // TESTS_SUPPORT_OUTSIDE_WRITES_H_
