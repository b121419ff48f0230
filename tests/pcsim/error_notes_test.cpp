// The note on a program's error number, through the real binaries: each
// number either program ends with on the host, caused by the run that
// causes it, has its line on standard error saying what it means and what
// was asked of DOS; standard output holds the numbers as before.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty_process.h"
#include "tests/support/run_program.h"

namespace {

// A number as the programs write it on standard output: right-aligned in
// six columns, a line each.
std::string shown(const std::vector<const char*>& numbers) {
  std::string out;
  for (const std::string n : numbers)
    out += std::string(6 - n.size(), ' ') + n + "\n";
  return out;
}

TEST(ErrorNotes, EachNumberIsExplainedOnStandardError) {
  const struct {
    std::vector<std::vector<std::string>> pcsim;  // set-up commands
    std::vector<std::string> program;
    std::vector<const char*> numbers;  // on standard output
    std::string note;                  // {W} stands for the work directory
  } cases[] = {
      {{},
       {"viewpict", "MY_SUNSET_PICTURE"},
       {"11"},
       "viewpict: error 11: no file C:\\MY_SUNSE.PCX (C: is {W}; names are "
       "8.3, so "
       "MY_SUNSET_PICTURE became MY_SUNSE)"},
      {{},
       {"viewpict", "D:SUNSET"},
       {},
       "viewpict: error 500: no drive D: (D: is not mounted; pcsim mount D: "
       "DIR mounts it)"},
      {{},
       {"viewpict", "EMPTY"},
       {"892"},
       "viewpict: error 892: C:\\EMPTY.PCX (C: is {W}) is empty"},
      {{},
       {"viewpict", "\\SUB\\LARGE"},
       {"896"},
       "viewpict: error 896: C:\\SUB\\LARGE.PCX (C: is {W}) is longer than "
       "55,815 bytes, "
       "the most the viewer holds"},
      {{},
       {"viewpict", "\\NONE\\SUNSET"},
       {},
       "viewpict: error 3609: no directory C:\\NONE (C: is {W})"},
      {{{"set", "dos-version", "1.10"}},
       {"viewpict", "SUNSET"},
       {"32765"},
       "viewpict: error 32765: DOS 1.10 is older than 2.0 (pcsim set "
       "dos-version 3.30)"},
      {{{"set", "memory", "64"}},
       {"viewpict", "SUNSET"},
       {"32767"},
       "viewpict: error 32767: DOS cannot give the program the memory it needs "
       "in 64 KB "
       "(pcsim set memory 640)"},
      {{},
       {"grafdump", "COLOR"},
       {"443"},
       "grafdump: error 443: an option without '=' (the options are ASPECT=, "
       "COLOR=, "
       "WINDOW= and PORT=)"},
      // 1616 never ends a run: the option's digits are then taken as one
      // without '='. The note explains the first number.
      {{},
       {"grafdump", "PORT=999999"},
       {"1616", "443"},
       "grafdump: error 1616: a number above 32767 or below -32767, or of "
       "more than five digits; the 443 after it followed from it (the digits "
       "left behind were read as an option without '=')"},
      {{},
       {"grafdump", "COLOR=40000"},
       {"1616", "443"},
       "grafdump: error 1616: a number above 32767 or below -32767, or of "
       "more than five digits; the 443 after it followed from it (the digits "
       "left behind were read as an option without '=')"},
      // The habits of other systems: the help page is "?".
      {{},
       {"grafdump", "--help"},
       {"443"},
       "grafdump: error 443: an option without '=' (the options are ASPECT=, "
       "COLOR=, WINDOW= and PORT=); grafdump ? shows the help page"},
      {{},
       {"viewpict", "--help"},
       {"11"},
       "viewpict: error 11: no file C:\\--HELP.PCX (C: is {W}); viewpict ? "
       "shows the help page"},
      {{},
       {"viewpict", "-h"},
       {"11"},
       "viewpict: error 11: no file C:\\-H.PCX (C: is {W}); viewpict ? shows "
       "the help page"},
      {{{"lpt", "1", "/dev/full"}},
       {"grafdump"},
       {"4004"},
       "grafdump: error 4004: the printer did not take the print: LPT1: cannot "
       "write to "
       "/dev/full: No space left on device"},
      {{{"mode", "3"}},
       {"grafdump"},
       {"7719"},
       "grafdump: error 7719: video mode 3 is no graphics mode grafdump prints "
       "(pcsim "
       "mode N: 4, 5, 6, 9, 10, 13, 14, 16, 17, 18 or 19)"},
      {{{"set", "dos-version", "1.10"}},
       {"grafdump"},
       {"32765"},
       "grafdump: error 32765: DOS 1.10 is older than 2.0 (pcsim set "
       "dos-version 3.30)"},
      {{{"set", "memory", "16"}},
       {"grafdump"},
       {"32767"},
       "grafdump: error 32767: DOS cannot give the program the memory it needs "
       "in 16 KB "
       "(pcsim set memory 640)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    TestMachine m;
    m.pcsim({"mode", "4"});
    for (const auto& command : c.pcsim) m.pcsim(command);
    write_file(m.work_dir.path + "/SUNSET.PCX",
               read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
    write_file(m.work_dir.path + "/EMPTY.PCX", "");
    run_program({"/bin/mkdir", m.work_dir.path + "/sub"});
    write_file(m.work_dir.path + "/sub/LARGE.PCX", std::string(55816, '\x0A'));
    RunResult r = m.run(c.program);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, shown(c.numbers));
    std::string note = c.note;
    size_t at = note.find("{W}");
    if (at != std::string::npos) note.replace(at, 3, m.work_dir.path);
    EXPECT_EQ(r.err, note + "\n");
  }
}

TEST(ErrorNotes, ARunWithoutAnErrorAddsNothing) {
  TestMachine m;
  m.pcsim({"mode", "4"});
  write_file(m.work_dir.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  for (const std::vector<std::string>& program :
       {std::vector<std::string>{"viewpict", "SUNSET"}, {"grafdump"}}) {
    RunResult r = m.run(program);
    EXPECT_EQ(r.exit_code, 0) << program[0];
    EXPECT_EQ(r.err, "") << program[0];
  }
}

// A drive prefix past the last drive is passed over, as designed, and the
// user at a terminal is told what was opened instead; a script is not. A
// prefix the viewer takes says nothing.
TEST(ErrorNotes, APrefixPastTheLastDriveIsToldAtATerminal) {
  TestMachine m;
  m.pcsim({"mode", "4"});
  std::string picture =
      read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX");
  write_file(m.work_dir.path + "/SUNSET.PCX", picture);
  const std::string note =
      "viewpict: F: is not among the drives A: to E:, so the viewer opened "
      "C:\\SUNSET.PCX instead";
  auto at_terminal = [&](const std::vector<std::string>& args) {
    PtyProcess run(args, {"PCSIM_MACHINE=" + m.machine_dir.path},
                   m.work_dir.path, 24, 80, false, 30);
    return run.finish();
  };
  PtyResult shown = at_terminal({"viewpict", "F:SUNSET"});
  EXPECT_EQ(shown.exit_code, 0);
  EXPECT_NE(shown.output.find(note), std::string::npos) << shown.output;
  PtyResult waited = at_terminal({"viewpict", "WAIT", "NO", "f:SUNSET"});
  EXPECT_EQ(waited.exit_code, 0);
  EXPECT_NE(waited.output.find(note), std::string::npos) << waited.output;

  RunResult piped = m.run({"viewpict", "F:SUNSET"});
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, "");

  TempDir f;
  write_file(f.path + "/SUNSET.PCX", picture);
  m.pcsim({"mount", "F:", f.path});
  PtyResult taken = at_terminal({"viewpict", "F:SUNSET"});
  EXPECT_EQ(taken.exit_code, 0);
  EXPECT_EQ(taken.output.find("viewpict:"), std::string::npos) << taken.output;
}

}  // namespace
