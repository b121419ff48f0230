// Lost words: what the programs write reaches standard output in full and
// in order, or the run says that it did not. A standard output that cannot
// take the text (a full disk, a closed descriptor) is one line on stderr
// and exit code 1; every number the screen showed is in the copy, also
// when the key that followed it came from the keyboard buffer.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

// `program ARGS...` with its standard output sent where `redirect` says,
// through the shell, on machine `m`.
RunResult run_redirected(const TestMachine& m, const std::string& redirect,
                         const std::vector<std::string>& program) {
  std::vector<std::string> args = {"/bin/sh", "-c",
                                   "exec \"$0\" \"$@\" " + redirect,
                                   std::string(BIN_DIR) + "/" + program[0]};
  args.insert(args.end(), program.begin() + 1, program.end());
  return m.run(args);
}

TEST(LostWords, AStandardOutputThatFailsIsReportedAndFailsTheRun) {
  const struct {
    std::vector<std::string> program;
    const char* redirect;
    const char* why;
  } cases[] = {
      {{"viewpict", "?"}, ">/dev/full", "No space left on device"},
      {{"grafdump", "?"}, ">/dev/full", "No space left on device"},
      // An error that ends the run with 1 anyway still says the number
      // was lost.
      {{"viewpict", "MISSING"}, ">/dev/full", "No space left on device"},
      {{"grafdump", "ASPECT"}, ">/dev/full", "No space left on device"},
      // A closed standard output: the text must not land in a file the
      // machine opens in its place.
      {{"viewpict", "?"}, ">&-", "Bad file descriptor"},
      {{"grafdump", "?"}, ">&-", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program[0] + " " + c.program[1] + " " + c.redirect);
    TestMachine m;
    m.pcsim({"mode", "4"});
    const RunResult run = run_redirected(m, c.redirect, c.program);
    EXPECT_EQ(run.exit_code, 1);
    // The loss is told first; the note on an error number may follow.
    const std::string lost =
        c.program[0] + ": cannot write to standard output: " + c.why + "\n";
    EXPECT_EQ(run.err.substr(0, lost.size()), lost);
    // The lock file holds only the label of the run that held the lock.
    EXPECT_TRUE(std::regex_match(read_file(m.machine_dir.path + "/lock"),
                                 std::regex("[0-9]+ " + c.program[0] + "\n+")))
        << read_file(m.machine_dir.path + "/lock");
    // The run still ends properly: its screen is saved for the next.
    EXPECT_EQ(m.pcsim({"mode"}).out, "4\n");
  }
}

TEST(LostWords, ARunThatWritesNothingNeedsNoStandardOutput) {
  TestMachine m;
  m.pcsim({"mode", "4"});
  write_file(m.work_dir.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  for (const char* redirect : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    for (const std::vector<std::string>& program :
         {std::vector<std::string>{"viewpict", "SUNSET"},
          std::vector<std::string>{"grafdump", "COLOR=1"}}) {
      const RunResult run = run_redirected(m, redirect, program);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
    }
  }
}

// GRAFDUMP reports 1616 for a six-digit value and then 443 for the digits
// left behind, both on the same row of the screen: the copy on standard
// output has both, in order, wherever the keys come from.
TEST(LostWords, EveryNumberTheScreenShowedIsInTheCopyInOrder) {
  const struct {
    const char* name;
    const char* typed;  // keys put in the buffer before the run
    const char* input;  // standard input of the run
    std::vector<std::string> program;
    const char* expected;
  } cases[] = {
      {"keys from the buffer",
       "ab",
       "",
       {"grafdump", "C=99999"},
       "  1616\n   443\n"},
      {"keys from standard input",
       "",
       "ab",
       {"grafdump", "C=99999"},
       "  1616\n   443\n"},
      {"one key left in the buffer",
       "a",
       "",
       {"grafdump", "W=123456"},
       "  1616\n   443\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    m.pcsim({"mode", "4"});
    if (*c.typed) m.pcsim({"type", c.typed});
    const RunResult run = m.run(c.program, c.input);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, c.expected);
  }
}

}  // namespace
