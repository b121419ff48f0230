// Loading and the failures of a run, through the real viewpict: file
// sizes at the buffer's limits, and every error number with where it
// shows (one row above the bottom text row and on standard output, or
// nowhere for the silent ones) and the exit code.
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/viewer/viewer_limits.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

constexpr size_t kBufferSize = viewpict::image_buffer_size;
// A directory text of 69 characters that DOS accepts (its steps lead to
// \\PICS) but that leaves image_path no room for the name.
constexpr const char* kLongDirectory =
    "\\PICS\\..\\PICS\\..\\PICS\\..\\PICS\\..\\PICS\\..\\PICS\\..\\PICS"
    "\\SUB\\..\\SUB\\..\\.";

// A mode-19 picture file of exactly `size` bytes whose data codes write
// nothing but a literal 21h at the very end (and 20h first when the data
// length is even), all on row 5: the last byte shows the file was read
// whole. Shorter than a header, the bytes are just the header's first.
std::vector<uint8_t> sized_file(size_t size) {
  PcxFields h;
  h.y_min = 5;
  h.y_max = 5;
  h.bytes_per_line = 320;
  std::vector<uint8_t> file = pcx_header(h);
  if (size <= file.size()) {
    file.resize(size);
    return file;
  }
  const size_t data = size - file.size();
  if (data % 2 == 0) file.push_back(0x20);
  while (file.size() < size - 1) {
    file.push_back(0xC0);
    file.push_back(0x00);
  }
  file.push_back(0x21);
  return file;
}

// The row of text cells where error numbers begin, in mode 19's 8-pixel
// cells: row 23; a number and its blank take seven cells.
bool in_error_cells(int x, int y) { return y >= 184 && y < 192 && x < 56; }

struct Outcome {
  int exit_code;
  int error;       // the number shown; 0 for none
  bool drew_last;  // the file's last byte is on the screen
};

// Runs viewpict with `args` on a mode-19 screen showing a pattern, and
// checks the number on standard output and on the screen, that nothing
// else on the screen changed except the picture's row, and the exit code.
void expect_outcome(const TestMachine& m, const std::vector<std::string>& args,
                    const Outcome& want) {
  std::vector<uint8_t> before(320 * 200);
  for (size_t i = 0; i < before.size(); ++i) before[i] = 1 + i % 200;
  m.draw(before, 320, 200);
  std::vector<std::string> command = {"viewpict"};
  command.insert(command.end(), args.begin(), args.end());
  const RunResult run = m.run(command, "k");
  EXPECT_EQ(run.exit_code, want.exit_code) << run.err;
  std::string shown;
  for (char c : run.out)
    if (c != ' ' && c != '\n') shown += c;
  EXPECT_EQ(shown, want.error ? std::to_string(want.error) : "");
  int width = 0, height = 0;
  const std::vector<uint8_t> after = m.pixels(&width, &height);
  ASSERT_EQ(after.size(), before.size());
  bool error_cells_changed = false;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const size_t i = y * 320 + x;
      if (in_error_cells(x, y)) {
        error_cells_changed |= after[i] != before[i];
      } else if (y != 5) {
        ASSERT_EQ(after[i], before[i]) << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(error_cells_changed, want.error != 0);
  EXPECT_EQ(after[5 * 320 + 0] == 0x21 || after[5 * 320 + 1] == 0x21,
            want.drew_last);
}

TEST(LoadTest, FileSizes) {
  const struct {
    size_t size;
    Outcome outcome;
  } cases[] = {
      {0, {1, 892, false}},        {1, {0, 0, false}},
      {2, {0, 0, false}},          {128, {0, 0, false}},
      {129, {0, 0, true}},         {kBufferSize - 1, {0, 0, true}},
      {kBufferSize, {0, 0, true}}, {kBufferSize + 1, {1, 896, false}},
      {70000, {1, 896, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes");
    TestMachine m;
    m.pcsim({"mode", "19"});
    write_file(m.work_dir.path + "/SIZED.PCX", sized_file(c.size));
    expect_outcome(m, {"sized"}, c.outcome);
  }
}

TEST(LoadTest, ErrorNumbersAndExitCodes) {
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> setup;  // pcsim commands
    std::vector<std::string> args;
    Outcome outcome;
  } cases[] = {
      {"no such file", {}, {"nosuch"}, {1, 11, false}},
      {"an empty command line", {}, {}, {1, 11, false}},
      {"WAIT takes the name as its option",
       {},
       {"WAIT", "PIC.PCX"},
       {1, 11, false}},
      {"a directory named like the file", {}, {"folder"}, {1, 11, false}},
      {"a drive that cannot be selected", {}, {"E:PIC"}, {1, 0, false}},
      {"a directory that does not exist", {}, {"\\NOSUCH\\PIC"}, {1, 0, false}},
      {"a directory too long for the path",
       {},
       {std::string(kLongDirectory) + "\\PIC"},
       {1, 0, false}},
      {"DOS 1", {{"set", "dos-version", "1.0"}}, {"pic"}, {1, 32765, false}},
      {"too little memory",
       {{"set", "memory", "64"}},
       {"pic"},
       {1, 32767, false}},
      {"the picture itself", {}, {"pic"}, {0, 0, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine m;
    m.pcsim({"mode", "19"});
    for (const auto& command : c.setup) m.pcsim(command);
    write_file(m.work_dir.path + "/PIC.PCX", sized_file(200));
    std::filesystem::create_directory(m.work_dir.path + "/FOLDER.PCX");
    std::filesystem::create_directories(m.work_dir.path + "/PICS/SUB");
    write_file(m.work_dir.path + "/PICS/PIC.PCX", sized_file(200));
    expect_outcome(m, c.args, c.outcome);
  }
}

}  // namespace
