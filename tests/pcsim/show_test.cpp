// `pcsim show` through the real binary: a graphics screen scaled into a
// terminal of a fixed size in the screenshot's colours, the size taken
// from COLUMNS and LINES (or 80 × 24) when the output is no terminal, and
// a text mode as its text.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty_process.h"
#include "tests/support/run_program.h"

namespace {

struct Rgb {
  int r = -1, g = -1, b = -1;
  bool operator==(const Rgb& o) const {
    return r == o.r && g == o.g && b == o.b;
  }
};

// One character of the drawing: the upper pixel (foreground) and the lower
// one (background; unset where the line has none).
struct Cell {
  Rgb upper, lower;
};

// The drawing as lines of cells, following the colour escapes (and
// passing over the questions show asks the terminal first).
std::vector<std::vector<Cell>> parse_drawing(const std::string& text) {
  std::vector<std::vector<Cell>> lines(1);
  Rgb fore, back;
  const std::string block = "\xE2\x96\x80";
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\x1b[") == 0) {
      size_t end = text.find_first_of(
          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
          "abcdefghijklmnopqrstuvwxyz{|}~",
          i + 2);
      std::string code = text.substr(i + 2, end - i - 2);
      if (text[end] != 'm') code.clear();
      int layer = 0;
      Rgb colour;
      if (code == "0") {
        fore = back = Rgb();
      } else if (sscanf(code.c_str(), "%d;2;%d;%d;%d", &layer, &colour.r,
                        &colour.g, &colour.b) == 4) {
        (layer == 38 ? fore : back) = colour;
      }
      i = end + 1;
    } else if (text.compare(i, block.size(), block) == 0) {
      lines.back().push_back({fore, back});
      i += block.size();
    } else {
      if (text[i] == '\n') lines.emplace_back();
      ++i;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

constexpr Rgb kBlack = {0, 0, 0}, kCyan = {0x55, 0xFF, 0xFF},
              kMagenta = {0xFF, 0x55, 0xFF}, kWhite = {0xFF, 0xFF, 0xFF};

// A mode-4 screen of four blocks: colour 1 right of x 160, colour 2 below
// y 96, 3 in both. Scaled by 8 the edges fall between output pixels.
void draw_blocks(const TestMachine& m) {
  m.pcsim({"mode", "4"});
  std::vector<uint8_t> values;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      values.push_back(uint8_t((x >= 160 ? 1 : 0) + (y >= 96 ? 2 : 0)));
  m.draw(values, 320, 200);
}

TEST(Show, AGraphicsScreenFitsTheTerminalInItsColours) {
  TestMachine m;
  draw_blocks(m);
  // 40 × 20 leaves 19 lines, 38 pixel rows: 320 × 200 is scaled by 8 to
  // 40 × 25, 13 lines, the last with an upper pixel only.
  PtyProcess show({"pcsim", "show"}, {"PCSIM_MACHINE=" + m.machine_dir.path},
                  m.work_dir.path, 20, 40, false, 20);
  PtyResult r = show.finish();
  ASSERT_EQ(r.exit_code, 0) << r.output;
  std::vector<std::vector<Cell>> lines = parse_drawing(r.output);
  ASSERT_EQ(lines.size(), 13u);
  for (const auto& line : lines) ASSERT_EQ(line.size(), 40u);
  struct Case {
    int line, column;
    Rgb upper, lower;
  };
  const Case cases[] = {
      {0, 0, kBlack, kBlack},     {0, 19, kBlack, kBlack},
      {0, 20, kCyan, kCyan},      {5, 39, kCyan, kCyan},
      {6, 0, kMagenta, kMagenta}, {6, 20, kWhite, kWhite},
      {12, 0, kMagenta, Rgb()},   {12, 39, kWhite, Rgb()},
  };
  for (const Case& c : cases) {
    const Cell& cell = lines[c.line][c.column];
    EXPECT_EQ(cell.upper, c.upper)
        << "line " << c.line << ", column " << c.column;
    EXPECT_EQ(cell.lower, c.lower)
        << "line " << c.line << ", column " << c.column;
  }
}

TEST(Show, WithoutATerminalTheSizeIsColumnsAndLinesOr80By24) {
  TestMachine m;
  draw_blocks(m);
  struct Case {
    std::vector<std::string> env;
    size_t lines, columns;
  };
  const Case cases[] = {
      {{}, 23, 74},                         // 80 × 24: by 200 / 46
      {{"COLUMNS=20", "LINES=30"}, 7, 20},  // by 16: 20 × 12.5, 13 rows
      {{"COLUMNS=0", "LINES=x"}, 23, 74},   // not sizes: the default
      // Larger than any screen: pixel for pixel, no overflow.
      {{"COLUMNS=1073741825", "LINES=1073741825"}, 100, 320},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back("PCSIM_MACHINE=" + m.machine_dir.path);
    RunResult r = run_program({"pcsim", "show"}, "", env, m.work_dir.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::vector<Cell>> lines = parse_drawing(r.out);
    EXPECT_EQ(lines.size(), c.lines) << c.env.size();
    EXPECT_EQ(lines.at(0).size(), c.columns) << c.env.size();
    EXPECT_EQ(lines.at(0).at(0).upper, kBlack);
    EXPECT_EQ(lines.back().back().upper, kWhite);
  }
}

TEST(Show, ATextModeIsItsText) {
  TestMachine m;
  for (const char* mode : {"3", "7", "1"}) {
    m.pcsim({"mode", mode});
    ASSERT_EQ(m.run({"viewpict", "?"}).exit_code, 0);
    RunResult r = m.pcsim({"show"});
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_NE(r.out.find("\nVIEWPICT - PCX picture viewer\n"),
              std::string::npos)
        << "mode " << mode << ":\n"
        << r.out;
    EXPECT_NE(r.out.find("\nEXAMPLE: VIEWPICT WAIT KEY HORSE.PCX\n"),
              std::string::npos)
        << "mode " << mode << ":\n"
        << r.out;
    EXPECT_EQ(r.out.find(" \n"), std::string::npos) << "trailing blanks";
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25)
        << "mode " << mode;
  }
}

}  // namespace
