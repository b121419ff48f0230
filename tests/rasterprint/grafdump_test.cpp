// grafdump end to end on a machine directory: a screen drawn with pcsim in
// a graphics mode, the three printers routed to files, and the raster rows
// that arrive parsed and compared dot for dot with the screen.
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/raster_rows.h"
#include "tests/support/run_program.h"

namespace {

// What a print should hold: the normalised window, how often each column
// and row of it is repeated (a pattern that repeats), the flips and the
// colour test.
struct Window {
  // Both ends are inclusive and already rounded out to whole screen bytes: 3..100 in mode 16
  // becomes 0..103, and 5..600 in mode 10, with four pixels to a byte, becomes 4..603. A high
  // value of 0 on the command line stands here as the last column or row of the mode.
  int x_low, y_low, x_high, y_high;  // the order of WINDOW=
};

struct Expected {
  Window window;
  // Copies per column, counted from the first column printed and starting over at the end of the
  // list: {2, 1} prints columns 0, 2, 4 twice and the others once. `rows` works the same way down
  // the page.
  std::vector<int> columns = {1};
  std::vector<int> rows = {1};
  bool flip_horizontal = false;
  bool flip_vertical = false;
  // Given a pixel value, tells whether it prints. Without a COLOR= option, everything but 0 does.
  std::function<bool(int)> dot = [](int v) { return v != 0; };
};

// 2952 dots. This is a threshold for taking another column, not the longest row: the last column
// taken is still copied in full and may run past it.
constexpr int kRowDotLimit = 369 * 8;

// The rows a print of `screen` should give, as whole data bytes: a row
// takes no further column once it holds kRowDotLimit dots, and carries one
// byte more than its dots fill.
RasterRows expected_rows(const std::vector<uint8_t>& screen, int width,
                         const Expected& e) {
  const Window& w = e.window;
  RasterRows rows;
  // i and j count in print order and the flips only change which screen row or column they pick,
  // so the copy patterns start at the first printed row and column even when an axis is flipped.
  for (int i = 0; i <= w.y_high - w.y_low; ++i) {
    int y = e.flip_vertical ? w.y_high - i : w.y_low + i;
    std::vector<bool> dots;
    // The limit is tested before a column, not inside its copies. At 983 copies, three columns
    // make 2949 dots, still below 2952, so a fourth is taken and the row ends at 3932 dots.
    for (int j = 0; j <= w.x_high - w.x_low && int(dots.size()) < kRowDotLimit;
         ++j) {
      int x = e.flip_horizontal ? w.x_high - j : w.x_low + j;
      bool dot = e.dot(screen[size_t(y) * width + x]);
      dots.insert(dots.end(), e.columns[j % e.columns.size()], dot);
    }
    // The extra byte is there even when the dots end on a byte boundary: 320 dots give 41 bytes,
    // the last one 0.
    std::vector<uint8_t> row(dots.size() / 8 + 1, 0);
    // The leftmost dot goes to bit 7, so dot 0 sets 0x80 of byte 0 and dot 9 sets 0x40 of byte 1.
    for (size_t k = 0; k < dots.size(); ++k)
      if (dots[k]) row[k / 8] |= 0x80 >> (k % 8);
    for (int copy = 0; copy < e.rows[i % e.rows.size()]; ++copy)
      rows.push_back(row);
  }
  return rows;
}

// Where two prints first differ, or "" when they are the same.
std::string first_difference(const RasterRows& got, const RasterRows& want) {
  // Only the rows both prints have are compared here, so a wrong byte is reported ahead of a wrong
  // row count. Sizes are checked before bytes, which keeps the byte loop inside both rows.
  for (size_t r = 0; r < got.size() && r < want.size(); ++r) {
    if (got[r].size() != want[r].size())
      return "row " + std::to_string(r) + ": " + std::to_string(got[r].size()) +
             " bytes, want " + std::to_string(want[r].size());
    for (size_t b = 0; b < got[r].size(); ++b)
      if (got[r][b] != want[r][b])
        return "row " + std::to_string(r) + " byte " + std::to_string(b);
  }
  if (got.size() != want.size())
    return std::to_string(got.size()) + " rows, want " +
           std::to_string(want.size());
  return "";
}

// A machine in `mode` with a screen of varied pixels and the three
// printers routed to files of the work directory.
class Screen {
 public:
  explicit Screen(int mode) : size_(graphics_mode(mode)) {
    machine_.pcsim({"mode", std::to_string(mode)});
    // Seeded with the mode, so a mode gets the same picture in each run of the tests and a failure
    // can be repeated.
    std::mt19937 random(mode);
    pixels_.resize(size_t(size_.width) * size_.height);
    // Values stay below the mode's colour count; `pixels_` is later the reference for what was
    // printed, so it must hold what the screen can really store.
    for (uint8_t& p : pixels_) p = uint8_t(random() % size_.colours);
    machine_.draw(pixels_, size_.width, size_.height);
    for (int n = 1; n <= 3; ++n)
      machine_.pcsim({"lpt", std::to_string(n), route(n)});
  }

  RunResult grafdump(const std::vector<std::string>& args) const {
    std::vector<std::string> full = {"grafdump"};
    full.insert(full.end(), args.begin(), args.end());
    return machine_.run(full);
  }

  // What printer `n` (1..3) received so far; the route is emptied.
  std::string printed(int n) const {
    // Emptying the file after reading makes the next call return only what later runs print. Cases
    // that share a Screen rely on this, and must read a printer before the next run uses it.
    std::string bytes = read_file(route(n));
    write_file(route(n), std::string());
    return bytes;
  }

  const TestMachine& machine() const { return machine_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  int width() const { return size_.width; }

 private:
  // The constructor routes printer n to this path and printed() reads it back, so both must take
  // the name from here.
  std::string route(int n) const {
    return machine_.work_dir.path + "/printer" + std::to_string(n) + ".out";
  }

  GraphicsMode size_;
  TestMachine machine_;
  std::vector<uint8_t> pixels_;
};

// One screen per mode, shared by the cases that leave it as it is.
class Screens {
 public:
  Screen& in_mode(int mode) {
    // The first request for a mode finds a null pointer and builds the machine; later ones reuse
    // it. The Screen lives on the heap, so a reference handed out stays valid while other modes
    // are added to the map.
    std::unique_ptr<Screen>& screen = screens_[mode];
    if (!screen) screen = std::make_unique<Screen>(mode);
    return *screen;
  }

 private:
  std::map<int, std::unique_ptr<Screen>> screens_;
};

std::string joined(const std::vector<std::string>& args) {
  std::string out;
  // Each argument gets a space in front, so the result can follow other text directly, and no
  // arguments give "".
  for (const std::string& a : args) out += " " + a;
  return out;
}

struct PrintCase {
  int mode;
  // Left empty, grafdump runs without options and prints 0,0 to 319,199, even in mode 6, which is
  // 640 wide.
  std::vector<std::string> args = {};
  Expected expected;
};

// clang-format off
const PrintCase kPrintCases[] = {
    {.mode = 4, .expected = {.window = {0, 0, 319, 199}}},
    {.mode = 6, .expected = {.window = {0, 0, 319, 199}}},
    {.mode = 18,
     .args = {"WINDOW=0,0,0,0"},
     .expected = {.window = {0, 0, 639, 479}}},
    {.mode = 17,
     .args = {"WINDOW=0,0,0,0"},
     .expected = {.window = {0, 0, 639, 479}}},
    {.mode = 13,
     .args = {"COLOR=5"},
     .expected = {.window = {0, 0, 319, 199},
                  .dot = [](int v) { return v == 5; }}},
    {.mode = 19,
     .args = {"COLOR=200"},
     .expected = {.window = {0, 0, 319, 199},
                  .dot = [](int v) { return v != 56; }}},
    {.mode = 10,
     .args = {"COLOR=-1", "WINDOW=5,7,600,190"},
     .expected = {.window = {4, 7, 603, 190},
                  .dot = [](int v) { return v != 1; }}},
    {.mode = 14,
     .args = {"WINDOW=0,0,0,0", "COLOR=-3"},
     .expected = {.window = {0, 0, 639, 199},
                  .dot = [](int v) { return v != 3; }}},
    {.mode = 9,
     .args = {"WINDOW=300,150,100,50"},
     .expected = {.window = {100, 50, 301, 150}}},
    {.mode = 16,
     .args = {"WINDOW=5,0,9,0"},
     .expected = {.window = {0, 0, 15, 349}}},
    {.mode = 5,
     .args = {"WINDOW=8,0,15,199", "ASPECT=1,1,-1,-1"},
     .expected = {.window = {8, 0, 15, 199},
                  .flip_horizontal = true,
                  .flip_vertical = true}},
    {.mode = 16,
     .args = {"WINDOW=3,10,100,20", "ASPECT=1,1,1,-1"},
     .expected = {.window = {0, 10, 103, 20}, .flip_horizontal = true}},
    {.mode = 4,
     .args = {"ASPECT=1,1,-2,1"},
     .expected = {.window = {0, 0, 319, 199},
                  .columns = {2},
                  .flip_vertical = true}},
    {.mode = 4,
     .args = {"WINDOW=0,0,31,9", "ASPECT=2,1,3,1"},
     .expected = {.window = {0, 0, 31, 9}, .columns = {2, 1}}},
    {.mode = 4,
     .args = {"WINDOW=0,0,47,39", "ASPECT=1,2,1,3"},
     .expected = {.window = {0, 0, 47, 39}, .rows = {2, 1}}},
    {.mode = 13,
     .args = {"WINDOW=0,0,63,31", "ASPECT=4,4,7,7"},
     .expected = {.window = {0, 0, 63, 31},
                  .columns = {2, 2, 2, 1},
                  .rows = {2, 2, 2, 1}}},
    {.mode = 19,
     .args = {"WINDOW=0,0,99,29", "ASPECT=10,10,13,19"},
     .expected = {.window = {0, 0, 99, 29},
                  .columns = {1, 2, 1, 1, 1, 2, 1, 1, 1, 2},
                  .rows = {2, 2, 2, 2, 2, 2, 2, 2, 2, 1}}},
    {.mode = 6,
     .args = {"WINDOW=0,0,0,0", "ASPECT=1,1,2,2"},
     .expected = {.window = {0, 0, 639, 199}, .columns = {2}, .rows = {2}}},
    {.mode = 6,
     .args = {"WINDOW=0,0,0,9", "ASPECT=1,1,5,1"},
     .expected = {.window = {0, 0, 639, 9}, .columns = {5}}},
    {.mode = 4,
     .args = {"WINDOW=0,0,0,3", "ASPECT=1,1,1024,1"},
     .expected = {.window = {0, 0, 319, 3}, .columns = {1024}}},
    {.mode = 18,
     .args = {"WINDOW=0,0,0,3", "ASPECT=1,1,983,1"},
     .expected = {.window = {0, 0, 639, 3}, .columns = {983}}},
};
// clang-format on

TEST(Grafdump, PrintsTheWindowAsTheScreenShowsIt) {
  Screens screens;
  for (const PrintCase& c : kPrintCases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + joined(c.args));
    const Screen& screen = screens.in_mode(c.mode);
    RunResult run = screen.grafdump(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    RasterRows rows;
    std::string why;
    // A print that does not split into whole rows ends the test here, since the comparison below
    // would have nothing sound to work on.
    ASSERT_EQ(split_raster_rows(screen.printed(1), &rows, &why),
              RasterSplit::kWholeRows)
        << why;
    EXPECT_EQ(first_difference(rows, expected_rows(screen.pixels(),
                                                   screen.width(), c.expected)),
              "");
    // Output must not stray to the other printers; the reads also leave both files empty for the
    // next case on this screen.
    EXPECT_EQ(screen.printed(2) + screen.printed(3), "");
  }
}

TEST(Grafdump, CountsGoOutAsTheirPlainDigits) {
  struct CountCase {
    const char* window;
    const char* count;
  };
  // clang-format off
  const CountCase cases[] = {
      {"WINDOW=0,0,7,0", "\x1b*b2W"},
      {"WINDOW=0,0,31,0", "\x1b*b5W"},
      {"WINDOW=0,0,319,0", "\x1b*b41W"},
  };
  // clang-format on
  Screen screen(6);
  for (const CountCase& c : cases) {
    EXPECT_EQ(screen.grafdump({c.window}).exit_code, 0);
    // Only the start of the print is compared. A high row of 0 means the whole height, so many
    // rows follow, but the first header already shows the count: 8 dots fill 1 byte and one is
    // added, giving 2.
    EXPECT_EQ(screen.printed(1).substr(0, std::string(c.count).size()), c.count)
        << c.window;
  }
  // 640 columns at 5 copies exceed the row limit. After 590 columns there are 2950 dots, so one
  // more is taken: 2955 dots fill 369 whole bytes, and one more makes 370.
  EXPECT_EQ(screen.grafdump({"WINDOW=0,0,0,0", "ASPECT=1,1,5,1"}).exit_code, 0);
  EXPECT_EQ(screen.printed(1).substr(0, 7), "\x1b*b370W");
}

// Command lines that must print exactly what a plainer one prints, on the
// printer given.
struct SameCase {
  int mode;
  std::vector<std::string> args;
  std::vector<std::string> plain;
  // The one printer, 1 to 3, that must receive something; the other two must stay empty in both
  // forms.
  int printer;
};

// The pairs pin down how odd input is read. A comma separates options, while a semicolon or
// backslash ends the reading, so the PORT=2 behind it has no effect. PORT=7 is cut to 3, and a
// window beyond the 320 by 200 screen shrinks to its last byte column and last row. In mode 19
// COLOR=200 acts as 200 - 256 = -56. A flip set by one ASPECT= survives a later one without it.
const SameCase kSameCases[] = {
    {13, {"w=10,20,30,40"}, {"WINDOW=10,20,30,40"}, 1},
    {13, {" color", "=", "7"}, {"COLOR=7"}, 1},
    {13, {"\tCOLOR=7\t"}, {"COLOR=7"}, 1},
    {13, {"/COLOR=2"}, {"COLOR=2"}, 1},
    {13, {"COLOR=3;PORT=2"}, {"COLOR=3"}, 1},
    {13, {"COLOR=3\\PORT=2"}, {"COLOR=3"}, 1},
    {13, {"COLOR=2PORT=3"}, {"COLOR=2"}, 1},
    {13, {"COLOR=1,PORT=2"}, {"COLOR=1", "PORT=2"}, 2},
    {13, {",COLOR=1,,PORT=2"}, {"COLOR=1", "PORT=2"}, 2},
    {13, {"X=1", "COLOR=4"}, {"COLOR=4"}, 1},
    {13, {"COLOR=--4"}, {"COLOR=4"}, 1},
    {13, {"COLOR="}, {}, 1},
    {19, {"COLOR=200"}, {"COLOR=-56"}, 1},
    {19, {"COLOR=256"}, {}, 1},
    {13, {"PORT=0"}, {}, 1},
    {13, {"PORT=7"}, {"PORT=3"}, 3},
    {13, {"PRINTER=2"}, {"PORT=2"}, 2},
    {13, {"WINDOW=0,0,0,0"}, {"WINDOW=0,0,639,479"}, 1},
    {13, {"WINDOW=-5,-5,-5,-5"}, {"WINDOW=0,0,0,0"}, 1},
    {13, {"WINDOW=700,300,800,400"}, {"WINDOW=312,199,319,199"}, 1},
    {13, {"ASPECT=0,0,0,0"}, {}, 1},
    {13, {"ASPECT=1,1,2000,1"}, {}, 1},
    {13, {"ASPECT=3,2,2,1"}, {}, 1},
    {13, {"a=1,1,2,2"}, {"ASPECT=1,1,2,2"}, 1},
    {13, {"ASPECT=1,1,-2,1", "ASPECT=1,1,2,1"}, {"ASPECT=1,1,-2,1"}, 1},
};

TEST(Grafdump, OptionSpellingsPrintAsTheirPlainForm) {
  Screens screens;
  for (const SameCase& c : kSameCases) {
    SCOPED_TRACE(joined(c.args) + " as" + joined(c.plain));
    const Screen& screen = screens.in_mode(c.mode);
    std::string printed[2][3];
    for (int form = 0; form < 2; ++form) {
      RunResult run = screen.grafdump(form == 0 ? c.args : c.plain);
      EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
      // All three printers are read after each form, so the second form's output is not mixed with
      // the first's.
      for (int n = 1; n <= 3; ++n) printed[form][n - 1] = screen.printed(n);
    }
    for (int n = 1; n <= 3; ++n) {
      EXPECT_TRUE(printed[0][n - 1] == printed[1][n - 1]) << "printer " << n;
      // Without this, two forms that both printed nothing would count as equal.
      EXPECT_EQ(printed[0][n - 1].empty(), n != c.printer) << "printer " << n;
    }
  }
}

// The numbers the screen showed, as the console wrote them, in order.
std::vector<std::string> numbers_shown(const std::string& out) {
  std::istringstream words(out);
  std::vector<std::string> numbers;
  // Extraction never yields an empty word, so a word without a non-digit is a number. One with a
  // sign or punctuation attached is left out.
  for (std::string word; words >> word;)
    if (word.find_first_not_of("0123456789") == std::string::npos)
      numbers.push_back(word);
  return numbers;
}

struct ErrorCase {
  // Run after the Screen has been set up in mode 4 and drawn, so a command here can override the
  // mode or the machine's defaults.
  std::vector<std::vector<std::string>> setup;  // pcsim commands
  std::vector<std::string> args;
  std::vector<std::string> shown;
};

// The order in `shown` matters: the last three cases must show 1616 first and then 443. 32768 and
// -32768 are both refused, so the bounds are tested just past each end.
const ErrorCase kErrorCases[] = {
    {{{"set", "dos-version", "1.0"}}, {}, {"32765"}},
    {{{"set", "memory", "16"}}, {}, {"32767"}},
    {{{"mode", "3"}}, {}, {"7719"}},
    {{}, {"COLOR"}, {"443"}},
    {{}, {"COLOR=1", "?"}, {"443"}},
    {{}, {"X=1,2"}, {"443"}},
    {{}, {"ASPECT=2,2", "COLOR=3"}, {"443"}},
    {{}, {"WINDOW=,,100,100"}, {"443"}},
    {{}, {"WINDOW=10,10", "PORT=2"}, {"443"}},
    {{}, {"WINDOW=123456"}, {"1616", "443"}},
    {{}, {"PORT=32768"}, {"1616", "443"}},
    {{}, {"COLOR=-32768"}, {"1616", "443"}},
};

TEST(Grafdump, ErrorsAreShownEndWithOneAndPrintNothing) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(joined(c.args));
    // A fresh machine for each case, because the setup commands change it and would spoil a shared
    // one.
    Screen screen(4);
    for (const std::vector<std::string>& command : c.setup)
      screen.machine().pcsim(command);
    RunResult run = screen.grafdump(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(numbers_shown(run.out), c.shown) << run.out;
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(screen.printed(n), "") << n;
  }
}

// (A print command that fails part way fails its job, which status tells.)
TEST(Grafdump, APrinterThatFailsPartWayEndsTheRunWith4004) {
  // Linux lets this device be opened but fails writes to it as if the disk were full, so the
  // failure comes while printing and not before.
  const char* routes[] = {"/dev/full"};
  for (const char* route : routes) {
    SCOPED_TRACE(route);
    Screen screen(18);
    screen.machine().pcsim({"lpt", "1", route});
    // The doubled 640 by 480 screen gives 960 rows of 161 data bytes, a print of more than 150,000
    // bytes.
    RunResult run = screen.grafdump({"WINDOW=0,0,0,0", "ASPECT=1,1,2,2"});
    EXPECT_EQ(run.exit_code, 1);
    std::vector<std::string> shown = numbers_shown(run.out);
    EXPECT_EQ(shown, std::vector<std::string>{"4004"}) << run.out;
  }
}

// Listed in the order they must appear on the page.
const char* const kHelpLines[] = {
    "To use send ESC*r#A which is START",
    "RASTER GRAPHICS after whatever other",
    "options you choose. On return send",
    "ESC*rB which is END RASTER GRAPHICS.",
    "(#=0 or 1 above. ESC= ascii code 27.)",
    "(See your printer's manual.)",
    "Optional parameters on command line:",
    "ASPECT=Xold,Yold,Xnew,Ynew 1<=NMBR<=1024",
    "  Negative new values flip that axis.",
    "  Absolute value for new must be >= old.",
    "COLOR={-#,0,#} 0 prints only black.",
    "  Negative colors print \"except\"...",
    "WINDOW=Xlow,Ylow,Xhigh,Yhigh   LOW<=HIGH",
    "  Xlow and Xhigh will be byte-rounded.",
    "PORT=# (1<=#<=3 for the active printer.)",
    "  Modes: 4,5,6,9,10,13,14,16,17,18,19.",
    "Return code=1 if error occurs, else 0.",
};

TEST(Grafdump, ShowsItsHelpPageOnAQuestionMark) {
  // Slashes or a space before the question mark and text after it make no difference. The order of
  // options does: "?" before COLOR=1 shows the page, while COLOR=1 before "?" is one of the error
  // cases.
  const std::vector<std::string> requests[] = {
      {"?"}, {"/?"}, {"//?"}, {" /?x"}, {"?", "COLOR=1"}};
  Screen screen(4);
  for (const std::vector<std::string>& request : requests) {
    SCOPED_TRACE(joined(request));
    RunResult run = screen.grafdump(request);
    EXPECT_EQ(run.exit_code, 0);
    size_t at = 0;
    for (const char* line : kHelpLines) {
      // The search resumes where the previous line was found, so lines out of order fail. The
      // newline in the pattern also rejects text after the line, though not text in front of it.
      at = run.out.find(std::string(line) + "\n", at);
      ASSERT_NE(at, std::string::npos) << line << "\n" << run.out;
    }
    // Searched from the last help line on, so the closing line must come below the text.
    EXPECT_NE(run.out.find("* HELP SCREEN--PRESS ANY KEY TO EXIT *", at),
              std::string::npos);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(screen.printed(n), "") << n;
  }
}

}  // namespace
