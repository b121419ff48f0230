// The files pcsim reads at a user's word (draw's PGM, preview's printer
// bytes): a pipe is read to its end like a file, a directory is refused
// with one line.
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
  RunResult draw = m.run({"pcsim", "draw", "/dev/stdin"}, make_pgm(values, 320, 200));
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
    EXPECT_EQ(r.err, "pcsim " + args[1] + ": cannot read " + directory + "\n");
  }
}

}  // namespace
