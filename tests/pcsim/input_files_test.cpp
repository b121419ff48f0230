// The files pcsim reads at a user's word (draw's PGM, preview's printer
// bytes, palettes, video memory, view's picture): a pipe is read to its end
// like a file; a directory, an endless device and a FIFO that nobody writes
// to, or whose writer sends nothing, are refused with one line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

const std::string kJob = "\x1b*r1A\x1b*b1W\xff\x1b*rB\x0c";

TEST(InputFiles, APipeIsReadToItsEnd) {
  TestMachine m;
  m.pcsim({"mode", "19"});
  std::vector<uint8_t> values(320 * 200);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 7);
  RunResult draw =
      m.run({"pcsim", "draw", "/dev/stdin"}, make_pgm(values, 320, 200));
  ASSERT_EQ(draw.exit_code, 0) << draw.err;
  EXPECT_EQ(m.pixels(), values);
  RunResult preview = m.run({"pcsim", "preview", "/dev/stdin", "a.png"}, kJob);
  EXPECT_EQ(preview.exit_code, 0) << preview.err;
  EXPECT_EQ(preview.out, "a.png\n");
}

TEST(InputFiles, ADirectoryIsRefusedInOneLine) {
  TestMachine m;
  m.pcsim({"mode", "19"});
  const std::string directory = m.work_dir.path;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"pcsim", "draw", directory},
        std::vector<std::string>{"pcsim", "preview", directory, "a.png"}}) {
    RunResult r = m.run(args);
    EXPECT_EQ(r.exit_code, 1) << args[1];
    EXPECT_EQ(r.err,
              "pcsim " + args[1] + ": " + directory + " is a directory\n");
  }
}

TEST(InputFiles, EndlessAndSilentInputsEndInOneLine) {
  TestMachine m;
  m.pcsim({"mode", "19"});
  const std::string fifo = m.work_dir.path + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The FIFO's cases again with a writer that holds it open and sends
  // nothing, for as long as the runs take.
  const std::string silent = m.work_dir.path + "/silent";
  ASSERT_EQ(mkfifo(silent.c_str(), 0644), 0);
  int writer = open(silent.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const struct {
    std::vector<std::string> args;
    std::string why;
  } cases[] = {
      {{"palette", "load", "/dev/zero"}, "longer than 1048576 bytes"},
      {{"memory", "load", "A000:0", "/dev/zero"}, "longer than 65536 bytes"},
      {{"draw", "/dev/zero"}, "not a binary PGM"},
      {{"preview", "/dev/zero", "a.png"}, "is a device"},
      {{"palette", "load", fifo}, "a FIFO that sent nothing"},
      {{"memory", "load", "A000:0", fifo}, "a FIFO that sent nothing"},
      {{"draw", fifo}, "a FIFO that sent nothing"},
      {{"preview", fifo, "a.png"}, "a FIFO that sent nothing"},
      {{"view", fifo}, "a FIFO that sent nothing"},
      {{"palette", "load", silent}, "a FIFO that sent nothing"},
      {{"memory", "load", "A000:0", silent}, "a FIFO that sent nothing"},
      {{"draw", silent}, "a FIFO that sent nothing"},
      {{"preview", silent, "a.png"}, "a FIFO that sent nothing"},
      {{"view", silent, "a.png"}, "a FIFO that sent nothing"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"pcsim"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    // The old readers ran until memory or the time ran out.
    RunResult r = m.run(args, "", 20000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("pcsim " + args[1] + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  close(writer);
}

}  // namespace
