// The outside writes, made with cp, truncate and dd.
#include "tests/support/outside_writes.h"

#include <gtest/gtest.h>

// Makes the saved states and runs the tools that overwrite a machine's state file behind its
// holder's back. The constructor takes both states from one scratch machine, the smaller before
// the switch to mode 19 and the other after a picture is drawn. Each table entry turns a state
// path and these files into an argument list, which make_outside_write runs in the machine's work
// directory. The states must outlive the writes, since their directory goes with them.
OutsideStates::OutsideStates() {
  TestMachine other;
  const std::string state = other.machine_dir.path + "/state";
  other.pcsim({"status"});
  smaller = dir.path + "/smaller.state";
  write_file(smaller, read_file(state));
  other.pcsim({"mode", "19"});
  other.draw(test_pattern(graphics_mode(19)), 320, 200);
  same_size = dir.path + "/same-size.state";
  write_file(same_size, read_file(state));
}

const OutsideWrite kOutsideWrites[4] = {
    {"cp of a saved state of the same size",
     [](const std::string& state, const OutsideStates& states) {
       return std::vector<std::string>{"/usr/bin/cp", states.same_size, state};
     }},
    {"cp of a smaller saved state",
     [](const std::string& state, const OutsideStates& states) {
       return std::vector<std::string>{"/usr/bin/cp", states.smaller, state};
     }},
    {"truncate -s 0",
     [](const std::string& state, const OutsideStates&) {
       return std::vector<std::string>{"/usr/bin/truncate", "-s", "0", state};
     }},
    {"a rewrite in place",
     [](const std::string& state, const OutsideStates& states) {
       // Without conv=notrunc dd would cut the file to nothing before writing; with it the old
       // bytes are replaced where they lie.
       return std::vector<std::string>{"/usr/bin/dd", "if=" + states.same_size,
                                       "of=" + state, "conv=notrunc",
                                       "status=none"};
     }},
};

void make_outside_write(const OutsideWrite& write, const TestMachine& m,
                        const OutsideStates& states) {
  RunResult r =
      run_program(write.command(m.machine_dir.path + "/state", states), "", {},
                  m.work_dir.path);
  EXPECT_EQ(r.exit_code, 0) << write.name << ": " << r.err;
}
