// Image names that try to leave a mounted drive, through the real
// viewpict: `..` beyond the root, symbolic links inside the drive that
// point out of it, wildcards and host paths. Pictures that lie outside the
// drive draw a value of their own, so the screen shows whether any of
// them was ever read; names that stay inside show the inside picture.
#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint8_t kBackground = 5;
constexpr uint8_t kInside = 0x11;
constexpr uint8_t kOutside = 0x66;
constexpr const char* kHostPath = "(the secret's host path)";

// A mode-19 picture of its value over the top 8 rows.
std::vector<uint8_t> picture(uint8_t value) {
  return make_pcx(std::vector<uint8_t>(320 * 8, value), 320, 8, 8);
}

// base/SECRET.PCX lies just above the drive, base/outside/ beside it;
// the drive D: is base/disk, with \PICS\INSIDE.PCX, links to the outside
// (ALINK.PCX, RELLINK.PCX, AWAY) and one link that stays inside.
struct HostileDrive {
  TempDir base;
  TestMachine m;
  HostileDrive() {
    namespace fs = std::filesystem;
    const std::string disk = base.path + "/disk";
    fs::create_directories(disk + "/PICS/SUB");
    fs::create_directories(base.path + "/outside");
    write_file(base.path + "/SECRET.PCX", picture(kOutside));
    write_file(base.path + "/outside/SECRET.PCX", picture(kOutside));
    write_file(disk + "/PICS/INSIDE.PCX", picture(kInside));
    fs::create_symlink(base.path + "/SECRET.PCX", disk + "/ALINK.PCX");
    fs::create_symlink("../SECRET.PCX", disk + "/RELLINK.PCX");
    fs::create_symlink("PICS/INSIDE.PCX", disk + "/INLINK.PCX");
    fs::create_directory_symlink(base.path + "/outside", disk + "/AWAY");
    fs::create_directory_symlink(base.path + "/outside",
                                 disk + "/PICS/SUB/BACK");
    // C:, the run's directory, holds a secret of its own above D:'s root.
    fs::create_symlink(base.path + "/SECRET.PCX",
                       m.work_dir.path + "/SECRET.PCX");
    m.pcsim({"mode", "19"});
    m.pcsim({"mount", "D:", disk});
    m.draw(std::vector<uint8_t>(320 * 200, kBackground), 320, 200);
  }
};

TEST(HostileNames, NoReadEverLeavesAMountedDrive) {
  const std::string long_name(120, 'A');
  const struct {
    std::string name;
    int exit_code;
    int error_shown;  // 0: none (a refused directory is not shown)
    bool inside_drawn;
  } cases[] = {
      {"D:..\\SECRET", 1, 0, false},
      {"D:\\..\\SECRET", 1, 0, false},
      {"D:/../SECRET", 1, 0, false},
      {"D:\\PICS\\..\\..\\SECRET", 1, 0, false},
      {"D:\\PICS\\SUB\\..\\..\\..\\..\\..\\..\\..\\..\\SECRET", 1, 0, false},
      {"D:\\PICS\\..\\..\\PICS\\INSIDE", 1, 0,
       false},  // `..` at the root fails
      {"D:\\PICS\\INSIDE\\..\\..\\SECRET", 1, 0,
       false},  // a file is no directory
      {"D:\\AWAY\\SECRET", 1, 0, false},
      {"D:\\PICS\\SUB\\BACK\\SECRET", 1, 0, false},
      {"D:ALINK", 1, 11, false},
      {"D:RELLINK", 1, 11, false},
      {"D:A*", 1, 11, false},
      {"D:\\AWAY\\*", 1, 0, false},
      {"D:" + long_name, 1, 11, false},
      {"D:\\" + long_name + "\\SECRET", 1, 11, false},  // cut before its end
      {"D:\\TMP\\..\\SECRET", 1, 0, false},
      {kHostPath, 1, 0, false},
      {"D:\\PI?S\\INSIDE", 1, 0, false},
      {"\\..\\SECRET", 1, 0, false},
      {"SECRET", 1, 11, false},  // C: holds only a link to it
      // Names that stay inside the drive, links included.
      {"D:\\PICS\\INSIDE", 0, 0, true},
      {"D:\\PICS\\SUB\\..\\INSIDE", 0, 0, true},
      {"D:INLINK", 0, 0, true},
      {"d:\\pics\\inside", 0, 0, true},
      {"D:*", 0, 0, true},  // passes over ALINK and AWAY to INLINK
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostileDrive drive;
    // The host's own path of the secret, given as a DOS name on D:.
    const std::string name =
        c.name == kHostPath ? "D:" + drive.base.path + "/SECRET" : c.name;
    const RunResult run = drive.m.run({"viewpict", name}, "k");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    std::string shown;
    for (char ch : run.out)
      if (ch != ' ' && ch != '\n') shown += ch;
    EXPECT_EQ(shown, c.error_shown ? std::to_string(c.error_shown) : "");
    const std::vector<uint8_t> screen = drive.m.pixels();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), kOutside), 0);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), kInside),
              c.inside_drawn ? 320 * 8 : 0);
  }
}

}  // namespace
