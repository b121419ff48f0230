// Cross-checks of the DOS programs in DOSBox against the host build: the
// same pictures give the same pixels and return codes, the same printer
// command lines the same printer bytes, and a batch file of the typical use
// runs to its end. Each test runs its cases in one DOSBox session.
#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/viewer/viewer_limits.h"
#include "tests/dos/dosbox_session.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

// A picture of the project's own: a PCX file of `rows` rows of
// `bytes_per_line` bytes each, placed at (`x_min`, `y_min`), the bytes a
// pattern of runs and single bytes that differs from row to row.
struct Picture {
  // The position and row count are in pixels, but the width is in packed bytes, so the same 80
  // bytes cover 320 pixels in mode 4 and 640 in mode 6.
  int x_min;
  int y_min;
  int rows;
  int bytes_per_line;
};

std::vector<uint8_t> make_pcx(const Picture& picture) {
  PcxFields h;
  h.x_min = uint16_t(picture.x_min);
  h.y_min = uint16_t(picture.y_min);
  // The last row is inclusive: 200 rows from y_min 0 end at 199.
  h.y_max = uint16_t(picture.y_min + picture.rows - 1);
  h.bytes_per_line = uint16_t(picture.bytes_per_line);
  std::vector<uint8_t> file = pcx_header(h);
  for (int y = 0; y < picture.rows; ++y) {
    int x = 0;
    while (x < picture.bytes_per_line) {
      // Run lengths go from 1 to 11, well within the six bits a PCX count has. In row 0 the first
      // byte stands alone, then x = 1 gives a run of 8 and x = 9 a run of 9.
      const int run = 1 + (x * 7 + y * 3) % 11;
      // Cuts the last run at the end of the row, so no run crosses into the next row and the row
      // has exactly bytes_per_line bytes.
      const int count = std::min(run, picture.bytes_per_line - x);
      const uint8_t value = static_cast<uint8_t>((x * 37 + y * 11) ^ (y >> 2));
      // A byte with both top bits set is read as a count. A single value from 0xC0 up therefore
      // needs a count of 1 before it: 0xC5 is written as 0xC1 0xC5.
      if (count > 1 || value >= 0xC0) file.push_back(uint8_t(0xC0 | count));
      file.push_back(value);
      x += count;
    }
  }
  return file;
}

class DosCrossCheck : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a computer without DOSBox reports
    // skipped tests rather than failures.
    if (dosbox_program().empty()) {
      GTEST_SKIP() << "dosbox is not installed: the DOS programs are not "
                      "checked (install the dosbox package to run them)";
    }
    copy_dos_programs(drive_c_.path);
  }

  // Runs the commands in DOSBox; a failure ends the test.
  testing::AssertionResult run_session(
      const std::vector<std::string>& commands) {
    // Kept for the failure message, since a session that stops early leaves no other trace of
    // which command was the last.
    std::string log;
    if (run_dosbox(drive_c_.path, commands, &log)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "DOSBox did not finish the session:\n"
                                       << log;
  }

  // The host's path of a file that the DOS programs see in the root of C:.
  std::string on_drive_c(const std::string& name) const {
    return drive_c_.path + "/" + name;
  }

  // Each test gets its own directory, so captures and return codes of one session can't be taken
  // for those of another.
  TempDir drive_c_;
};

// Appends `lines` to `commands`.
void add(std::vector<std::string>* commands,
         const std::vector<std::string>& lines) {
  commands->insert(commands->end(), lines.begin(), lines.end());
}

// The host run's arguments for a command line of words separated by
// single blanks.
std::vector<std::string> words(const std::string& program,
                               const std::string& line) {
  std::vector<std::string> args = {program};
  size_t start = 0;
  while (start < line.size()) {
    // After the last word find returns npos, which the minimum turns into the end of the line.
    // start then lies past the end and the loop stops. An empty line gives the program name alone.
    const size_t end = std::min(line.find(' ', start), line.size());
    args.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

struct ViewerCase {
  int mode;
  Picture picture;
};

TEST_F(DosCrossCheck, ViewerDrawsTheSamePixelsAsTheHostBuild) {
  // Full screens and placed pictures. The x_min of 21 in mode 4 is not a multiple of the four
  // pixels in a byte, so that picture starts inside a byte.
  const ViewerCase cases[] = {
      {4, {0, 0, 200, 80}},      {4, {21, 10, 111, 40}}, {6, {0, 0, 200, 80}},
      {13, {0, 0, 200, 40}},     {18, {0, 0, 480, 80}},  {19, {0, 0, 200, 320}},
      {19, {100, 50, 100, 100}},
  };
  std::vector<std::string> commands;
  // Collects the commands of all cases under numbered file names, so one session can run them and
  // the results can be matched to the cases afterwards.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    write_file(on_drive_c("P" + n + ".PCX"), make_pcx(cases[i].picture));
    commands.push_back("SETMODE " + std::to_string(cases[i].mode));
    add(&commands,
        command_with_return_code("VIEWPICT P" + n, "R" + n + ".TXT"));
    // The screen must be saved before the next case sets a mode and loses the picture.
    commands.push_back("VIDSAVE S" + n + ".BIN");
  }
  ASSERT_TRUE(run_session(commands));

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("mode " + std::to_string(cases[i].mode) + ", picture " +
                 std::to_string(i));
    const std::string n = std::to_string(i);
    // A new machine for each case, so nothing drawn by an earlier case can stay on the host's
    // screen.
    TestMachine host;
    host.pcsim({"mode", std::to_string(cases[i].mode)});
    write_file(host.work_dir.path + "/P" + n + ".PCX",
               make_pcx(cases[i].picture));
    const RunResult run = host.run({"viewpict", "P" + n});
    int host_width = 0, host_height = 0;
    const std::vector<uint8_t> host_pixels =
        host.pixels(&host_width, &host_height);

    int dos_width = 0, dos_height = 0;
    const std::vector<uint8_t> dos_pixels = saved_screen_pixels(
        on_drive_c("S" + n + ".BIN"), &dos_width, &dos_height);
    EXPECT_EQ(read_return_code(on_drive_c("R" + n + ".TXT")), run.exit_code);
    // The sizes must match before going on, because the loop below uses one index for both pixel
    // lists.
    ASSERT_EQ(dos_width, host_width);
    ASSERT_EQ(dos_height, host_height);
    // Counts the differences instead of checking each pixel, so a wrong picture gives one failure
    // with a number and not thousands.
    size_t differing = 0;
    for (size_t p = 0; p < host_pixels.size(); ++p) {
      differing += host_pixels[p] != dos_pixels[p];
    }
    EXPECT_EQ(differing, 0u) << "pixels differ from the host build's";
    // Two blank screens would also be equal. At least one pixel of the DOS picture must differ
    // from 0.
    EXPECT_NE(std::count(dos_pixels.begin(), dos_pixels.end(), 0),
              static_cast<long>(dos_pixels.size()))
        << "nothing was drawn";
  }
}

// A command line and the files it finds on drive C:.
struct FileCase {
  std::string command_line;
  std::string file_name;
  size_t file_size;
};

TEST_F(DosCrossCheck, ViewerEndsWithTheSameReturnCodesAsTheHostBuild) {
  // A case without a file name creates no file, but it can use one from another case: WAIT KEY
  // FULL shows the FULL.PCX written for the fifth case.
  const FileCase cases[] = {
      {"MISSING", "", 0},
      {"EMPTY", "EMPTY.PCX", 0},
      {"ONE", "ONE.PCX", 1},
      {"LARGE", "LARGE.PCX", 55816},
      {"FULL", "FULL.PCX", viewpict::image_buffer_size},
      {"Q:\\PICTURE", "", 0},
      {"\\NODIR\\PICTURE", "", 0},
      {"?", "", 0},
      {"WAIT KEY FULL", "", 0},
      {"WAIT KEY MISSING", "", 0},
      {"", "", 0},
  };
  // Every key wait ends at once: each run finds two keys waiting, enough
  // for an error report and the key wait after it.
  std::vector<std::string> commands;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    if (!cases[i].file_name.empty()) {
      // The content is the same byte repeated, without a PCX header; the cases differ in the
      // file's size.
      write_file(on_drive_c(cases[i].file_name),
                 std::string(cases[i].file_size, '\x11'));
    }
    commands.push_back("SETMODE 4");
    commands.push_back("PUTKEYS xx");
    add(&commands, command_with_return_code("VIEWPICT " + cases[i].command_line,
                                            "R" + n + ".TXT"));
  }
  ASSERT_TRUE(run_session(commands));

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("VIEWPICT " + cases[i].command_line);
    const std::string n = std::to_string(i);
    TestMachine host;
    host.pcsim({"mode", "4"});
    // All files are on drive C: before the DOS session starts, so the host machine needs all of
    // them too, not just the file of its own case. Otherwise WAIT KEY FULL would find nothing
    // here.
    for (const FileCase& file : cases) {
      if (!file.file_name.empty()) {
        write_file(host.work_dir.path + "/" + file.file_name,
                   std::string(file.file_size, '\x11'));
      }
    }
    const RunResult run = host.run(words("viewpict", cases[i].command_line));
    EXPECT_EQ(read_return_code(on_drive_c("R" + n + ".TXT")), run.exit_code);
  }
}

struct DumpCase {
  int mode;
  Picture picture;
  std::string options;
};

TEST_F(DosCrossCheck, PrinterDumpSendsTheSameBytesAsTheHostBuild) {
  // Covers the options alone and combined, negative values, window corners in reversed order, all
  // three ports, and lines such as a bare WINDOW or a six-digit color that need not print
  // anything.
  const DumpCase cases[] = {
      {4, {0, 0, 200, 80}, ""},
      {6, {0, 0, 200, 80}, "ASPECT=1,1,2,2"},
      {4, {0, 0, 200, 80}, "WINDOW=8,8,100,50 COLOR=2"},
      {13, {0, 0, 200, 40}, "ASPECT=2,1,3,-1 COLOR=-1"},
      {18, {0, 0, 480, 80}, "PORT=2 WINDOW=0,0,0,0"},
      {19, {0, 0, 200, 320}, "COLOR=200 WINDOW=100,50,219,149 PORT=3"},
      {4, {0, 0, 200, 80}, "ASPECT=3,4,5,-7 WINDOW=300,190,10,20"},
      {4, {0, 0, 200, 80}, "ASPECT=2,1,3,1 WINDOW=0,0,31,9"},
      {6, {0, 0, 200, 80}, "ASPECT=1,1,5,1 WINDOW=0,0,639,3"},
      {4, {0, 0, 200, 80}, "WINDOW"},
      {4, {0, 0, 200, 80}, "COLOR=123456"},
      {4, {0, 0, 200, 80}, "/?"},
  };
  std::vector<std::string> commands = {"LPTCAP"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    write_file(on_drive_c("P" + n + ".PCX"), make_pcx(cases[i].picture));
    commands.push_back("SETMODE " + std::to_string(cases[i].mode));
    // Puts a picture on the screen for the dump that follows. Its return code is not kept, since
    // it is not what this test compares.
    commands.push_back("VIEWPICT P" + n);
    commands.push_back("PUTKEYS xx");
    add(&commands, command_with_return_code("GRAFDUMP " + cases[i].options,
                                            "R" + n + ".TXT"));
    commands.push_back("LPTCAP");
    for (int printer = 1; printer <= 3; ++printer) {
      const std::string capture = "PRINTER" + std::to_string(printer) + ".CAP";
      // Moves the capture aside under the case's number, such as G0P1.CAP, so the next case can't
      // mix with it. The condition is needed because a case need not reach all three printers.
      commands.push_back("IF EXIST " + capture + " REN " + capture + " G" + n +
                         "P" + std::to_string(printer) + ".CAP");
    }
  }
  ASSERT_TRUE(run_session(commands));

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("GRAFDUMP " + cases[i].options + " in mode " +
                 std::to_string(cases[i].mode));
    const std::string n = std::to_string(i);
    TestMachine host;
    host.pcsim({"mode", std::to_string(cases[i].mode)});
    write_file(host.work_dir.path + "/P" + n + ".PCX",
               make_pcx(cases[i].picture));
    // Draws on the same host machine that grafdump then reads; the picture has to stay on its
    // screen between the two runs.
    host.run({"viewpict", "P" + n});
    const RunResult run = host.run(words("grafdump", cases[i].options));
    EXPECT_EQ(read_return_code(on_drive_c("R" + n + ".TXT")), run.exit_code);
    // All three printers are compared whatever the PORT option says, so bytes sent to the wrong
    // one are noticed as well.
    for (int printer = 1; printer <= 3; ++printer) {
      const std::string host_file =
          host.machine_dir.path + "/lpt" + std::to_string(printer) + ".prn";
      const std::string dos_file =
          on_drive_c("G" + n + "P" + std::to_string(printer) + ".CAP");
      // A missing file counts as no bytes. A printer that neither side used compares equal, and
      // one used by a single side does not.
      const std::string host_bytes =
          std::filesystem::exists(host_file) ? read_file(host_file) : "";
      const std::string dos_bytes =
          std::filesystem::exists(dos_file) ? read_file(dos_file) : "";
      // The size is checked apart from the content to tell a cut print from a changed one. The
      // content goes through EXPECT_TRUE so that a failure does not print the raw printer bytes.
      EXPECT_EQ(dos_bytes.size(), host_bytes.size()) << "printer " << printer;
      EXPECT_TRUE(dos_bytes == host_bytes)
          << "printer " << printer << " received other bytes";
    }
  }
}

TEST_F(DosCrossCheck, BatchFileOfTheTypicalUseRunsToTheEnd) {
  const Picture picture = {0, 0, 200, 80};
  write_file(on_drive_c("HORSE.PCX"), make_pcx(picture));
  // The last command writes DONE.TXT, so that file exists only if the batch got past both
  // programs.
  write_file(on_drive_c("SHOW.BAT"),
             "@ECHO OFF\r\n"
             "SETMODE 4\r\n"
             "VIEWPICT WAIT KEY HORSE\r\n"
             "GRAFDUMP ASPECT=1,1,2,2\r\n"
             "ECHO done> DONE.TXT\r\n");
  // The single key answers WAIT KEY. CALL returns to the session after the batch file; without it
  // DOS would not come back for the second LPTCAP.
  ASSERT_TRUE(run_session({"LPTCAP", "PUTKEYS x", "CALL SHOW.BAT", "LPTCAP"}));

  TestMachine host;
  host.pcsim({"mode", "4"});
  write_file(host.work_dir.path + "/HORSE.PCX", make_pcx(picture));
  // The same two commands as in the batch file, in the same order and on one machine, so the dump
  // finds the picture on the screen.
  host.run({"viewpict", "WAIT", "KEY", "HORSE"});
  host.run({"grafdump", "ASPECT=1,1,2,2"});

  EXPECT_TRUE(std::filesystem::exists(on_drive_c("DONE.TXT")))
      << "the batch file stopped before its end";
  // Stops here when there is no capture, as the comparison below has to read the file.
  ASSERT_TRUE(std::filesystem::exists(on_drive_c("PRINTER1.CAP")))
      << "nothing reached the printer";
  EXPECT_TRUE(read_file(on_drive_c("PRINTER1.CAP")) ==
              read_file(host.machine_dir.path + "/lpt1.prn"))
      << "the print differs from the host build's";
}

}  // namespace
