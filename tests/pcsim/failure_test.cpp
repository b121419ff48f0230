// Nothing hangs, nothing is lost, every failure says so: pcsim's inputs
// that would take endless time or memory if read whole, inputs it cannot
// hold, and output that does not arrive, each through the real binary.
// Every run ends by its own time limit, so a fault shows as a failure and
// never as a hung test; every failure is one line and exit code 1.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

// Longer than any of these runs takes when it works.
constexpr int kTimeLimitSeconds = 60;

const std::string kEsc = "\x1b";

bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

// Runs a bash script on machine `m` in its work directory, with the
// build's programs first on the PATH and killed after the time limit.
RunResult limited(const TestMachine& m, const std::string& script) {
  return run_program(
      {"/usr/bin/timeout", "-s", "KILL", std::to_string(kTimeLimitSeconds),
       "/bin/bash", "-c", script},
      "",
      {"PCSIM_MACHINE=" + m.machine_dir.path,
       "PATH=" + std::string(BIN_DIR) + ":" + getenv("PATH")},
      m.work_dir.path);
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(Failures, InputsAreReadWithBoundedMemory) {
  struct Case {
    const char* what;
    std::string script;
    int memory_kb;        // ulimit -v for pcsim, 0 for none
    const char* message;  // the whole line on standard error
  };
  // A sparse file reads as that many zero bytes and takes no disk.
  const std::string big = "truncate -s 300M big && ";
  const std::string tall_page =
      kEsc + "*r1A" + kEsc + "*b32000Y" + kEsc + "*b4096W";
  const Case cases[] = {
      {"an endless PGM", "pcsim draw /dev/zero", 0,
       "pcsim draw: /dev/zero: not a binary PGM (P5) file"},
      {"a huge PGM size, then endless data",
       "{ printf 'P5\\n99999 99999\\n255\\n'; cat /dev/zero 2>/dev/null; } | "
       "pcsim draw -",
       0,
       "pcsim draw: standard input: PGM size 99999 x 99999 is larger than any "
       "screen (640 x 480 at most)"},
      {"a PGM size past any integer",
       "printf 'P5 320 99999999999999999999 255 ' | pcsim draw -", 0,
       "pcsim draw: standard input: PGM size 320 x 99999999999999999999 is "
       "larger than any screen (640 x 480 at most)"},
      {"a negative PGM size", "printf 'P5 -320 200 255 ' | pcsim draw -", 0,
       "pcsim draw: standard input: PGM size -320 x 200 is not a picture's "
       "size"},
      {"a 300-MB PGM under a 200-MB limit",
       big + "ulimit -v 200000 && pcsim draw big", 200000,
       "pcsim draw: big: not a binary PGM (P5) file"},
      {"a 300-MB preview source under a 200-MB limit",
       big + "ulimit -v 200000 && pcsim preview big out.png", 200000,
       "pcsim preview: big holds no page: no raster rows and no form feed"},
      {"a page larger than the memory limit",
       "{ printf '" + tall_page +
           "'; head -c 4096 /dev/zero; } > tall.prn && "
           "ulimit -v 100000 && pcsim preview tall.prn out.png",
       100000, "pcsim preview: out of memory"},
      {"a directory to preview", "pcsim preview . out.png", 0,
       "pcsim preview: . is a directory"},
      {"a directory to draw", "pcsim draw .", 0,
       "pcsim draw: . is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A sanitizer reserves far more address space than any limit here.
    if (c.memory_kb && sanitized()) continue;
    TestMachine m;
    m.pcsim({"mode", "4"});
    RunResult r = limited(m, c.script);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
  }
}

TEST(Failures, OutputThatDoesNotArriveIsAFailure) {
  struct Case {
    std::vector<std::string> args;
    const char* out;  // where standard output goes
    const char* message;
  };
  const char* kLost = "cannot write standard output: No space left on device";
  const Case cases[] = {
      {{"status"}, "/dev/full", kLost},
      {{"mode"}, "/dev/full", kLost},
      {{"cursor"}, "/dev/full", kLost},
      {{"mount"}, "/dev/full", kLost},
      {{"lpt", "1"}, "/dev/full", kLost},
      {{"cd"}, "/dev/full", kLost},
      {{"--version"}, "/dev/full", kLost},
      {{"--help"}, "/dev/full", kLost},
      {{"help", "preview"}, "/dev/full", kLost},
      {{"pixels", "-"}, "/dev/full", kLost},
      {{"screenshot", "-"}, "/dev/full", kLost},
      {{"preview", "job.prn", "-"}, "/dev/full", kLost},
      {{"preview", "job.prn", "job.pdf"}, "/dev/full", kLost},
      {{"pixels", "/dev/full"},
       "/dev/null",
       "cannot write /dev/full: No space left on device"},
      {{"screenshot", "/dev/full"},
       "/dev/null",
       "cannot write /dev/full: No space left on device"},
      {{"preview", "job.prn", "/dev/full"},
       "/dev/null",
       "cannot write /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TestMachine m;
    m.pcsim({"mode", "4"});
    write_file(m.work_dir.path + "/job.prn",
               kEsc + "*r1A" + kEsc + "*b1W\xff" + kEsc + "*rB\f");
    std::string script = "exec pcsim";
    for (const std::string& a : c.args) script += " '" + a + "'";
    RunResult r = limited(m, script + " >" + c.out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(one_line(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("pcsim " + c.args[0] + ": ", 0), 0u) << r.err;
  }
}

}  // namespace
