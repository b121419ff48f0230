// The machine directory's own files are its own: a symbolic link or a FIFO
// put in place of one (its lock, the key inbox, a print spool or the
// spool's lock) is refused in one line, without a wait, and the file a link
// points to, or the name a dangling one points to, stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

constexpr int kLimitMs = 15000;
constexpr char kVictim[] = "a file of the user's own\n";

bool is_link(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(OwnFiles, ALinkOrAFifoInTheirPlaceIsRefusedAndATargetKept) {
  const struct {
    const char* name;  // the file of the machine directory made a link
    std::vector<std::string> command;
  } cases[] = {
      {"lock", {"pcsim", "status"}},
      {"inbox", {"pcsim", "mode", "4"}},
      {"inbox", {"pcsim", "keys", "--clear"}},
      {"lpt1.job", {"pcsim", "lpt-send", "1", "print"}},
      {"lpt1.job.lock", {"pcsim", "lpt-send", "1", "print"}},
  };
  enum Put { kLinkToFile, kDanglingLink, kFifo };
  for (const auto& c : cases) {
    for (Put put : {kLinkToFile, kDanglingLink, kFifo}) {
      SCOPED_TRACE(std::string(c.name) + " " +
                   (put == kFifo ? "FIFO"
                    : put        ? "dangling link"
                                 : "link"));
      TestMachine m;
      m.pcsim({"mode", "6"});
      m.pcsim({"lpt", "1", "|cat >> " + m.work_dir.path + "/printed"});
      const std::string target = m.work_dir.path + "/target";
      if (put == kLinkToFile) write_file(target, kVictim);
      const std::string own = m.machine_dir.path + "/" + c.name;
      std::filesystem::remove(own);
      if (put == kFifo) {
        ASSERT_EQ(mkfifo(own.c_str(), 0644), 0);
      } else {
        std::filesystem::create_symlink(target, own);
      }

      RunResult r = m.run(c.command, "", kLimitMs);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 1) << r.err;
      const std::string why =
          put == kFifo ? ": not a regular file" : ": a symbolic link";
      EXPECT_NE(r.err.find(own + why), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      if (put == kLinkToFile) {
        EXPECT_EQ(read_file(target), kVictim);
      } else {
        EXPECT_FALSE(std::filesystem::exists(target));
      }
      if (put != kFifo) {
        EXPECT_TRUE(is_link(own));
      }
      // Nothing of the target went to the printer.
      EXPECT_EQ(read_file(m.work_dir.path + "/printed").find(kVictim),
                std::string::npos);
    }
  }
}

}  // namespace
