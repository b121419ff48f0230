// DOS drives and files over host directories: name rules, current
// directories, the drive count, read semantics, and that no path leaves
// the mounted directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "tests/support/memory_machine.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// C: holds PICS/horse.pcx (lower case on the host), Pics/Sub/, a long
// name, and links; a secret lies next to C:, outside it.
class DriveTest : public ::testing::Test {
 protected:
  // The tree is complete before the machine is built on root, which becomes C:. Everything
  // directly under top.path lies outside the drive and must stay out of reach.
  void SetUp() override {
    root = top.path + "/c";
    fs::create_directories(root + "/pics/sub");
    write_file(root + "/pics/horse.pcx", "HORSE");
    write_file(root + "/pics/hat.pcx", "HAT");
    write_file(root + "/ROOT.TXT", "root file");
    write_file(root + "/my pic.pcx", "MY PIC");
    write_file(root + "/verylongname.pcx", "long");
    write_file(root + "/two.dots.pcx", "dots");
    write_file(top.path + "/secret.pcx", "SECRET");
    fs::create_directories(top.path + "/outside");
    write_file(top.path + "/outside/secret.pcx", "SECRET");
    // These two links, one to a file and one to a directory, have targets outside root and must
    // fail. The third points back inside and must open.
    fs::create_symlink(top.path + "/secret.pcx", root + "/leak.pcx");
    fs::create_directory_symlink(top.path + "/outside", root + "/out");
    fs::create_symlink(root + "/pics/horse.pcx", root + "/inlink.pcx");
    pc = std::make_unique<MemoryMachine>(root);
  }

  // The content of the file DOS opens for `path`, or "(fails)".
  std::string content(const char* path) {
    uint16_t handle;
    // The handle stays open afterwards, and a machine has 15 of them, so one test can make at most
    // 15 successful calls. NamesFollowDosRules uses ten.
    if (!dos_open_file(path, 0, &handle)) return "(fails)";
    char buffer[64];
    // If the read fails the result is an empty string, which still differs from "(fails)".
    uint16_t got = 0;
    EXPECT_TRUE(dos_read_file(handle, buffer, sizeof buffer, &got));
    return std::string(buffer, got);
  }

  // Drive 0 means the current drive, 1 is A: and 3 is C:. The root reads as an empty string, so an
  // unmounted drive needs the separate answer "(invalid)".
  std::string current_directory(uint8_t drive = 0) {
    char buffer[64];
    if (!dos_get_current_directory(drive, buffer)) return "(invalid)";
    return buffer;
  }

  TempDir top;
  std::string root;
  std::unique_ptr<MemoryMachine> pc;
};

TEST_F(DriveTest, NamesFollowDosRules) {
  struct Case {
    const char* path;
    const char* content;
  };
  const Case cases[] = {
      {"C:/PICS/HORSE   .PCX", "HORSE"},
      {"C:\\pics\\Horse.Pcx", "HORSE"},
      {"\\PICS/HORSE.PCX   ", "HORSE"},
      {"PICS\\SUB\\..\\HORSE.PCX", "HORSE"},
      {"PICS\\.\\HORSE.PCX", "HORSE"},
      {"c:ROOT.TXT", "root file"},
      {"C:MY PIC  .PCX", "MY PIC"},   // a blank inside the name counts
      {"PICS\\H???????.PCX", "HAT"},  // first match in sorted order
      {"PICS\\HO?SE.PCX", "HORSE"},
      {"INLINK.PCX", "HORSE"},  // a link that stays inside
  };
  for (const Case& c : cases) EXPECT_EQ(content(c.path), c.content) << c.path;
}

TEST_F(DriveTest, NothingLeavesTheDrive) {
  // "C:..\\C\\ROOT.TXT" would come back into the drive on the host, where the directory is called
  // c, yet it fails because it steps above the root. Names too long for 8.3 are refused and not
  // cut short, so neither VERYLONGNAME.PCX nor VERYLONG.PCX finds the long file. A wildcard in a
  // directory name fails too.
  const char* hostile[] = {
      "..\\SECRET.PCX",
      "\\..\\SECRET.PCX",
      "PICS\\..\\..\\SECRET.PCX",
      "C:..\\C\\ROOT.TXT",
      "LEAK.PCX",
      "OUT\\SECRET.PCX",
      "\\\\SECRET.PCX",
      "VERYLONGNAME.PCX",
      "VERYLONG.PCX",
      "TWO.DOTS.PCX",
      "PICS\\HORSE.PCXX",
      "PICS",
      "PICS\\",
      "",
      "C:",
      "Q:ROOT.TXT",
      "PICS\\HORSE.PCX\\X",
      "P?CS\\HORSE.PCX",
      "*.PCX",
      "PICS\\\x01.PCX",
      "/etc/passwd",
      "..",
  };
  for (const char* path : hostile) EXPECT_EQ(content(path), "(fails)") << path;
  const char* directories[] = {"..",           "\\..",     "OUT",
                               "PICS\\..\\..", "LEAK.PCX", "C:..",
                               "PICS\\\\SUB",  ""};
  for (const char* path : directories) {
    EXPECT_FALSE(dos_change_directory(path)) << path;
    // A refused change must leave the drive at its root, which also gives every later path in the
    // list the same starting point.
    EXPECT_EQ(current_directory(), "") << path;
  }
}

TEST_F(DriveTest, ChangeDirectoryKeepsTheDosFormInUpperCase) {
  struct Case {
    const char* path;
    const char* current;
  };
  // The order matters, because all cases share one machine: "sub" needs PICS to be current, and
  // the last path is relative to the root that "\\" restores. The list ends in PICS\SUB, where the
  // checks after the loop start.
  const Case cases[] = {
      {"\\pics", "PICS"}, {"sub", "PICS\\SUB"},
      {"..", "PICS"},     {"/PICS/SUB/", "PICS\\SUB"},
      {"\\", ""},         {"C:pics\\.\\sub", "PICS\\SUB"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(dos_change_directory(c.path)) << c.path;
    EXPECT_EQ(current_directory(), c.current) << c.path;
    EXPECT_EQ(current_directory(3), c.current) << "drive 3 is C:";
  }
  EXPECT_EQ(content("HORSE.PCX"), "(fails)") << "relative to PICS\\SUB";
  EXPECT_EQ(content("..\\HORSE.PCX"), "HORSE");
}

TEST_F(DriveTest, DrivesAreMountsAndTheCountCoversTheHighest) {
  // Drives count from 0 here, so 2 is C:, whereas dos_get_current_directory counts from 1 and
  // calls C: 3.
  EXPECT_EQ(dos_get_current_drive(), 2);
  EXPECT_EQ(dos_select_drive(2), 5);
  EXPECT_EQ(dos_select_drive(1), 5) << "B: is not mounted";
  EXPECT_EQ(dos_get_current_drive(), 2);
  EXPECT_EQ(current_directory(2), "(invalid)");

  // Index 6 is the seventh drive, so the count returned by dos_select_drive rises from 5 to 7,
  // although the drives between C: and G: are not all mounted.
  pc->state().settings.mount[6] = root + "/pics";  // G:
  EXPECT_EQ(dos_select_drive(2), 7);
  EXPECT_TRUE(dos_change_directory("G:\\SUB"));
  EXPECT_EQ(dos_get_current_drive(), 2)
      << "a change of directory is no drive change";
  EXPECT_EQ(current_directory(7), "SUB");
  EXPECT_EQ(current_directory(0), "");
  EXPECT_EQ(dos_select_drive(6), 7);
  EXPECT_EQ(dos_get_current_drive(), 6);
  // Each drive keeps its own directory: G: is still in SUB from the earlier change, so one step up
  // reaches its root.
  EXPECT_EQ(content("..\\HORSE.PCX"), "HORSE");
  EXPECT_EQ(content("..\\..\\ROOT.TXT"), "(fails)") << "G:'s root is PICS";
}

TEST_F(DriveTest, ReadsInPiecesUntilTheEnd) {
  uint16_t handle = 0;
  ASSERT_TRUE(dos_open_file("ROOT.TXT", 0, &handle));
  EXPECT_GE(handle, 5);
  char buffer[8];
  uint16_t got = 0;
  ASSERT_TRUE(dos_read_file(handle, buffer, 4, &got));
  EXPECT_EQ(std::string(buffer, got), "root");
  // Nine bytes are in the file and four are already read, so a request for eight returns the five
  // that are left.
  ASSERT_TRUE(dos_read_file(handle, buffer, 8, &got));
  EXPECT_EQ(std::string(buffer, got), " file");
  // At the end of the file a read succeeds with a count of 0; failure is kept for handles that are
  // not open files, as in the last two checks.
  ASSERT_TRUE(dos_read_file(handle, buffer, 8, &got));
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(
      dos_read_file(static_cast<uint16_t>(handle + 1), buffer, 8, &got));
  EXPECT_FALSE(dos_read_file(0, buffer, 8, &got));
}

TEST_F(DriveTest, OnlyReadAccessAndAFixedNumberOfHandles) {
  uint16_t handle;
  for (uint8_t access : {1, 2, 3})
    EXPECT_FALSE(dos_open_file("ROOT.TXT", access, &handle));
  // The refused opens above must not use up handles, or fewer than 15 would be left. The limit of
  // 100 ends the loop should opening never fail.
  int opened = 0;
  while (opened < 100 && dos_open_file("ROOT.TXT", 0, &handle)) ++opened;
  EXPECT_EQ(opened, 15);
  pc->run([] {});  // the end of a run closes them
  EXPECT_TRUE(dos_open_file("ROOT.TXT", 0, &handle));
}

}  // namespace
