// Which file an image name opens, through the real viewpict: each picture
// file of the machine's drives writes its own marker value at the top
// left of a mode-19 screen, so the screen tells which file was read.
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

// A picture that writes `marker` at (0, 0) and nothing else.
std::vector<uint8_t> marker_file(uint8_t marker) {
  PcxFields h;
  h.y_max = 0;
  h.bytes_per_line = 1;
  std::vector<uint8_t> file = pcx_header(h);
  file.push_back(0xC1);
  file.push_back(marker);
  return file;
}

// A directory text of `length` characters (68 or 69) that DOS accepts
// although it is longer than any directory: its steps lead to \\PICS.
std::string dotted_directory(int length) {
  std::string text = "\\PICS";
  for (int i = 0; i < (length == 68 ? 7 : 6); ++i) text += "\\..\\PICS";
  text += "\\SUB\\..";
  if (length == 69) text += "\\SUB\\..\\.";
  return text;
}

// The drives: C: and D: mounted on directories of their own, A: too.
struct Drives {
  TestMachine m;
  TempDir d_drive;
  TempDir a_drive;
  Drives() {
    m.pcsim({"mount", "C:", m.work_dir.path});
    m.pcsim({"mount", "D:", d_drive.path});
    m.pcsim({"mount", "A:", a_drive.path});
    const struct {
      std::string path;
      uint8_t marker;
    } files[] = {
        {m.work_dir.path + "/PIC.PCX", 1},
        {m.work_dir.path + "/HORSE.PCX", 2},
        {m.work_dir.path + "/VERYLONG.PCX", 3},
        {m.work_dir.path + "/AB.PCX", 4},
        {m.work_dir.path + "/PICS/PIC.PCX", 5},
        {m.work_dir.path + "/PICS/SUB/PIC.PCX", 6},
        {m.work_dir.path + "/WORK/PIC.PCX", 7},
        {m.work_dir.path + "/WORK/ABCDEFGH.PCX", 8},
        {d_drive.path + "/PIC.PCX", 9},
        {d_drive.path + "/PICS/PIC.PCX", 10},
        {a_drive.path + "/PIC.PCX", 11},
        {m.work_dir.path + "/WORK/WAIT.PCX", 12},
        {m.work_dir.path + "/MY PIC.PCX", 13},
    };
    for (const auto& f : files) {
      std::string path = f.path;
      for (char& c : path)
        if (c == '\\') c = '/';
      std::filesystem::create_directories(
          std::filesystem::path(path).parent_path());
      write_file(path, marker_file(f.marker));
    }
    m.pcsim({"cd", "C:\\WORK"});
    m.pcsim({"mode", "19"});
  }
};

TEST(ImageNameTest, NamesOpenTheirFiles) {
  const struct {
    std::vector<std::string> args;
    int marker;  // 0: no file opened
    int exit_code;
  } cases[] = {
      {{"PIC"}, 7, 0},      // the start directory C:\WORK
      {{"pic.bmp"}, 7, 0},  // the extension is always PCX
      {{"\\PICS\\PIC"}, 5, 0},
      {{"PICS\\PIC"}, 5, 0},  // always from the root
      {{"/PICS/PIC"}, 5, 0},
      {{"/PICS/SUB/PIC"}, 6, 0},
      {{"\\PIC"}, 1, 0},               // the root
      {{"\\VERYLONGNAME.PCX"}, 3, 0},  // cut to eight
      {{"\\AB,CD"}, 4, 0},
      {{"\\AB;CD"}, 4, 0},
      {{"\\MY", "PIC"}, 13, 0},  // a blank stays in the name
      {{"\\H*"}, 2, 0},          // '?'s, as the virtual DOS matches them
      {{"d:pic"}, 9, 0},
      {{"4:PIC"}, 9, 0},
      {{"D:\\PICS\\PIC"}, 10, 0},
      {{"ABC:PIC"}, 11, 0},  // the drive from the first letter
      {{"Q:PIC"}, 7, 0},     // beyond the last drive: ignored
      {{"0:PIC"}, 7, 0},
      {{"\\PICS\\"}, 0, 1},   // a name of blanks
      {{"PIC", "X:"}, 0, 1},  // a prefix from P, ignored
      {{"WAIT"}, 12, 0},      // WAIT alone is a name
      // A ':' with 69 characters before it ends a prefix (A:, from the
      // first letter); with 70 it is part of the name.
      {{"ABCDEFGH" + std::string(61, 'X') + ":PIC"}, 11, 0},
      {{"ABCDEFGH" + std::string(62, 'X') + ":PIC"}, 8, 0},
      // The longest directory text that leaves room for the name in the
      // path, and one character more, which counts as a refused change.
      {{dotted_directory(68) + "\\PIC"}, 5, 0},
      {{dotted_directory(69) + "\\PIC"}, 0, 1},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Drives drives;
    const RunResult run = drives.m.run(
        [&] {
          std::vector<std::string> command = {"viewpict"};
          command.insert(command.end(), c.args.begin(), c.args.end());
          return command;
        }(),
        "k");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    const std::vector<uint8_t> screen = drives.m.pixels();
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen[0], c.marker);
  }
}

}  // namespace
