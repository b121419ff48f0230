// The viewer's command line and exit through the real viewpict: the help
// page, WAIT and the key it leaves in the buffer for the next program, and
// the start drive, its directory and the screen state put back.
#include <stdint.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The help page's fixed lines, at their line numbers (1 to 23); the
// others are blank or the maker's own.
const struct {
  int line;
  const char* text;
} kHelpLines[] = {
    {1, ""},
    {4, ""},
    {5, "Displays PCX-format images. Uses modes"},
    {6, "4,5,6,9,10,14,17,& 19. Use DOS 2.1 or>."},
    {7, "Program will exit IMMEDIATELY after"},
    {8, "placing the image on the screen unless"},
    {9, "WAIT {option} is specified before the"},
    {10, "image name.  WAIT KEY will wait for a"},
    {11, "key which will REMAIN in the buffer."},
    {12, "PC should be already be in the correct"},
    {13, "screen mode for the image to be shown."},
    {14, "Max. image file size: about 55K bytes."},
    {15, "Program requires about 65K free RAM."},
    {16, "Return code=1 if error occurs, else 0."},
    {17, "EXAMPLE: VIEWPICT WAIT KEY HORSE.PCX"},
    {18, ""},
    {19, "For more information contact:"},
    {22, ""},
    {23, "* HELP SCREEN--PRESS ANY KEY TO EXIT *"},
};

// The characters of the keys waiting in the machine's buffer, oldest
// first, from `pcsim keys` (one "WORD CHARACTER" line a key).
std::string keys_waiting(const TestMachine& m) {
  std::string keys;
  for (const std::string& line : lines_of(m.pcsim({"keys"}).out))
    if (line.size() > 5) keys += line.substr(5);
  return keys;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

// A picture of one row of four mode-19 pixels 1, 2, 3, 4 at the top left.
std::vector<uint8_t> small_picture() {
  PcxFields h;
  h.y_max = 0;
  h.bytes_per_line = 4;
  std::vector<uint8_t> file = pcx_header(h);
  for (uint8_t v : {1, 2, 3, 4}) file.push_back(v);
  return file;
}

bool picture_shown(const TestMachine& m) {
  const std::vector<uint8_t> screen = m.pixels();
  return screen.size() >= 4 && screen[0] == 1 && screen[1] == 2 &&
         screen[2] == 3 && screen[3] == 4;
}

TEST(CommandLineTest, HelpPage) {
  const std::vector<std::vector<std::string>> requests = {
      {"?"}, {"/?"}, {"\\?"}, {"   ?"}, {"\t?"}, {"?", "PIC"}, {"/?x"}};
  for (const auto& args : requests) {
    SCOPED_TRACE(args[0]);
    TestMachine m;
    m.pcsim({"mode", "19"});
    write_file(m.work_dir.path + "/PIC.PCX", small_picture());
    // Two keys typed ahead: the page takes one, the other stays.
    m.pcsim({"type", "xy"});
    std::vector<std::string> command = {"viewpict"};
    command.insert(command.end(), args.begin(), args.end());
    const RunResult run = m.run(command);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 23u) << run.out;
    for (const auto& h : kHelpLines) EXPECT_EQ(lines[h.line - 1], h.text);
    for (int i : {2, 3, 20, 21}) {
      EXPECT_FALSE(lines[i - 1].empty()) << "line " << i;
      EXPECT_LE(lines[i - 1].size(), 40u) << "line " << i;
    }
    EXPECT_FALSE(picture_shown(m));
    EXPECT_EQ(keys_waiting(m), "y");
  }
}

TEST(CommandLineTest, NotAHelpRequest) {
  for (const char* arg : {"x?", "/x?", "-?"}) {
    TestMachine m;
    const RunResult run = m.run({"viewpict", arg}, "k");
    EXPECT_EQ(run.exit_code, 1) << arg;
    EXPECT_EQ(run.out.find("HELP SCREEN"), std::string::npos) << arg;
  }
}

TEST(CommandLineTest, WaitAndTheKeyLeftInTheBuffer) {
  const struct {
    std::vector<std::string> args;
    const char* input;  // keys pressed while the program runs
    bool shown;
    int exit_code;
    const char* key_left;  // "" for none
    // clang-format off
  } cases[] = {
      {.args = {"WAIT", "KEY", "PIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = "k"},
      {.args = {"wait", "key", "pic"}, .input = "q",
       .shown = true, .exit_code = 0, .key_left = "q"},
      {.args = {"WAIT", "KILL", "PIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = "k"},
      {.args = {"Wait\tkey\tPIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = "k"},
      {.args = {"WAIT", "X", "PIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = ""},
      // The option word ends after '=' and before '\\'.
      {.args = {"WAIT", "KEY=PIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = "k"},
      {.args = {"WAIT", "K\\PIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = "k"},
      {.args = {"PIC"}, .input = "k",
       .shown = true, .exit_code = 0, .key_left = ""},
      // The report takes the first key, the wait leaves the second.
      {.args = {"WAIT", "KEY", "NOSUCH"}, .input = "ab",
       .shown = false, .exit_code = 1, .key_left = "b"},
      {.args = {"WAIT", "X", "NOSUCH"}, .input = "ab",
       .shown = false, .exit_code = 1, .key_left = ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    TestMachine m;
    m.pcsim({"mode", "19"});
    write_file(m.work_dir.path + "/PIC.PCX", small_picture());
    std::vector<std::string> command = {"viewpict"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const RunResult run = m.run(command, c.input);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(picture_shown(m), c.shown);
    EXPECT_EQ(keys_waiting(m), c.key_left);
  }
}

// A drive's current directory, from its line in `pcsim status`.
std::string current_directory_of(const TestMachine& m, char drive) {
  const std::string label = std::string("drive ") + drive + ":";
  const std::string marker = "current directory ";
  for (const std::string& line : lines_of(m.pcsim({"status"}).out)) {
    const size_t at = line.find(marker);
    if (line.rfind(label, 0) == 0 && at != std::string::npos)
      return line.substr(at + marker.size());
  }
  return "(no line for the drive)";
}

TEST(CommandLineTest, StartDriveAndDirectoryPutBack) {
  const struct {
    std::vector<std::string> args;
    const char* d_directory;  // D:'s current directory afterwards
  } cases[] = {
      {{"\\PICS\\PIC"}, "\\"},
      {{"D:\\PICS\\PIC"}, "\\PICS"},
      {{"D:\\NOSUCH\\PIC"}, "\\"},
      {{"?"}, "\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TestMachine m;
    TempDir d_drive;
    for (const std::string& root : {m.work_dir.path, d_drive.path}) {
      std::filesystem::create_directories(root + "/PICS");
      std::filesystem::create_directories(root + "/WORK");
      write_file(root + "/PICS/PIC.PCX", small_picture());
    }
    m.pcsim({"mount", "C:", m.work_dir.path});
    m.pcsim({"mount", "D:", d_drive.path});
    m.pcsim({"cd", "C:\\WORK"});
    m.pcsim({"mode", "19"});
    std::vector<std::string> command = {"viewpict"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    m.run(command, "k");
    EXPECT_EQ(trimmed(m.pcsim({"cd"}).out), "C:\\WORK");
    EXPECT_EQ(current_directory_of(m, 'D'), c.d_directory);
  }
}

TEST(CommandLineTest, ScreenStatePutBackAndThePictureKept) {
  TestMachine m;
  m.pcsim({"mode", "19"});
  write_file(m.work_dir.path + "/PIC.PCX", small_picture());
  m.pcsim({"page", "1"});
  m.pcsim({"cursor", "12", "30"});
  m.pcsim({"cursor-shape", "0", "7"});
  EXPECT_EQ(m.run({"viewpict", "pic"}).exit_code, 0);
  EXPECT_EQ(trimmed(m.pcsim({"page"}).out), "1");
  EXPECT_EQ(trimmed(m.pcsim({"cursor"}).out), "11 30");
  EXPECT_EQ(trimmed(m.pcsim({"cursor-shape"}).out), "0 7");
  EXPECT_EQ(trimmed(m.pcsim({"mode"}).out).substr(0, 2), "19");
  m.pcsim({"page", "0"});
  EXPECT_TRUE(picture_shown(m));
}

}  // namespace
