// `pcsim preview` through the real binaries: pages of a file become PNG
// files, grafdump's print of the screen comes back as the screen's dots,
// and printer routes without a capture are refused.
#include <png.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"

namespace {

// Feeds pcsim preview raster print streams, made by hand or printed by grafdump, and compares exit
// code, output and pixels. A hand-made stream is put together from kEsc and row(), and each PNG
// that is checked goes through read_bilevel_png() into a Picture. kEsc is joined on separately
// because a hex escape takes in every hex digit after it, so an E written straight after \x1b
// would become part of the escape.
const std::string kEsc = "\x1b";

// A PNG as one byte per pixel, 1 for black; false when it is not a
// 1-bit grey PNG.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> black;
  // x must be below width and y below height; an x equal to width would read the first pixel of
  // the next row.
  int at(int x, int y) const { return black[y * width + x]; }
};

bool read_bilevel_png(const std::string& path, Picture* picture) {
  PngPicture png;
  if (!read_png(path, &png) || png.bit_depth != 1 ||
      png.colour_type != PNG_COLOR_TYPE_GRAY)
    return false;
  picture->width = png.width;
  picture->height = png.height;
  picture->black.assign(png.samples.size(), 0);
  for (size_t i = 0; i < png.samples.size(); ++i)
    picture->black[i] = png.samples[i] == 0;  // 0 is black in grey
  return true;
}

// The count is in bytes, eight dots each, and zero bytes count too: two bytes of data give ESC
// *b2W and those two bytes.
std::string row(const std::string& data) {
  return kEsc + "*b" + std::to_string(data.size()) + "W" + data;
}

// The second row is built with an explicit length because its first byte is zero; a plain literal
// would end there and send an empty row.
TEST(Preview, WritesOnePngPerPage) {
  TestMachine m;
  // Page 1: two rows of 16 dots; page 2: one row at 150 dpi.
  write_file(m.work_dir.path + "/job.prn",
             kEsc + "E" + kEsc + "*r1A" + row("\xf0\x0f") +
                 row(std::string("\x00\x81", 2)) + kEsc + "*rB\x0c" + kEsc +
                 "*t150R" + row("\x80") + kEsc + "E");
  RunResult r = m.run({"pcsim", "preview", "--crop", "job.prn", "out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "out.png\nout-2.png\n");
  Picture first, second;
  ASSERT_TRUE(read_bilevel_png(m.work_dir.path + "/out.png", &first));
  ASSERT_TRUE(read_bilevel_png(m.work_dir.path + "/out-2.png", &second));
  ASSERT_EQ(first.width, 16);
  ASSERT_EQ(first.height, 2);
  // The high bit of a byte is its leftmost dot: f0 0f gives four black, eight white and four
  // black, and 00 81 gives black dots at columns 8 and 15.
  const char* expected[] = {"1111000000001111", "0000000010000001"};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(first.at(x, y), expected[y][x] - '0') << x << ", " << y;
  // Only the leftmost dot of 0x80 is black, yet the width is 8: cropping keeps the white dots that
  // were sent.
  ASSERT_EQ(second.width, 8);
  ASSERT_EQ(second.height, 1);
  EXPECT_EQ(second.black, std::vector<uint8_t>({1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Preview, ShowsWhatGrafdumpPrinted) {
  struct Case {
    std::vector<std::string> options;
    int scale;  // dots per pixel both ways
  } cases[] = {{{}, 1}, {{"ASPECT=1,1,2,2"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TestMachine m;
    m.pcsim({"mode", "4"});
    const int width = 320, height = 200;
    std::vector<uint8_t> values(width * height);
    // Values run from 0 to 3, and the third term breaks up the 5 by 3 blocks: x=5, y=7 gives 1 ^ 2
    // ^ 1 = 2.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        values[y * width + x] = ((x / 5) ^ (y / 3) ^ (x * y % 7 == 0)) % 4;
    m.draw(values, width, height);
    m.pcsim({"lpt-send", "1", "\\e*r1A"});
    std::vector<std::string> dump = {"grafdump"};
    dump.insert(dump.end(), c.options.begin(), c.options.end());
    RunResult printed = m.run(dump);
    ASSERT_EQ(printed.exit_code, 0) << printed.out << printed.err;
    m.pcsim({"lpt-send", "1", "\\e*rB"});
    RunResult r = m.run({"pcsim", "preview", "--crop", "lpt1", "print.png"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "print.png\n");
    Picture page;
    ASSERT_TRUE(read_bilevel_png(m.work_dir.path + "/print.png", &page));
    // Each row carries one byte past its dots.
    EXPECT_EQ(page.width, width * c.scale + 8);
    EXPECT_EQ(page.height, height * c.scale);
    int wrong = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        // The width test has to come first: in the extra byte's columns the index would run into
        // the next row, and on the last row past the end of values. A non-zero value is a black
        // dot; at scale 2, dot (11, 7) comes from pixel (5, 3).
        int sent = x < width * c.scale &&
                   values[(y / c.scale) * width + x / c.scale] != 0;
        wrong += page.at(x, y) != sent;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Preview, RefusesWhatItCannotShow) {
  struct Case {
    std::vector<std::string> route;  // `pcsim lpt` arguments, if any
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  } cases[] = {
      {{"1", "|cat >/dev/null"}, {"lpt1", "a.png"}, 1, "command"},
      {{"2", "/dev/null"}, {"lpt2", "a.png"}, 1, "device"},
      {{}, {"lpt3", "a.png"}, 1, "captured nothing"},
      {{}, {"missing.prn", "a.png"}, 1, "missing.prn"},
      {{}, {"empty.prn", "a.png"}, 1, "no page"},
      {{}, {"cut.prn", "a.png"}, 1, "ends inside"},
      {{}, {"job.prn", "/no/such/dir/a.png"}, 1, "a.png"},
      {{}, {}, 2, "usage"},
      {{}, {"job.prn"}, 2, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TestMachine m;
    write_file(m.work_dir.path + "/empty.prn", std::string());
    write_file(m.work_dir.path + "/job.prn", row("\xff"));
    write_file(m.work_dir.path + "/cut.prn", row("\xff") + kEsc + "*b9W\x01");
    if (!c.route.empty()) {
      std::vector<std::string> lpt = {"lpt"};
      lpt.insert(lpt.end(), c.route.begin(), c.route.end());
      m.pcsim(lpt);
    }
    std::vector<std::string> args = {"pcsim", "preview"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = m.run(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A cut-off stream still gives the page it had begun.
  TestMachine m;
  write_file(m.work_dir.path + "/cut.prn", row("\xff") + kEsc + "*b9W\x01");
  RunResult r = m.run({"pcsim", "preview", "--crop", "cut.prn", "a.png"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "a.png\n");
  Picture page;
  ASSERT_TRUE(read_bilevel_png(m.work_dir.path + "/a.png", &page));
  // Eight ones are the 0xff row alone; the row cut after one of its nine bytes adds nothing to the
  // page.
  EXPECT_EQ(page.black, std::vector<uint8_t>(8, 1));
}

// The sheet keeps only what falls on the logical page: a row that runs
// past its right edge (75 + 2400 dots in on letter) is cut there, in a PNG
// of the sheet, while --crop keeps every dot sent.
TEST(Preview, ClipsRowsAtTheLogicalPage) {
  TestMachine m;
  write_file(m.work_dir.path + "/wide.prn",
             kEsc + "E" + kEsc + "*t300R" + kEsc + "*p2300X" + kEsc + "*r1A" +
                 row(std::string(40, '\xff')) + kEsc + "*rB" + kEsc + "E");
  for (bool crop : {false, true}) {
    std::vector<std::string> args = {"pcsim", "preview", "wide.prn", "w.png"};
    if (crop) args.insert(args.begin() + 2, "--crop");
    RunResult r = m.run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture page;
    ASSERT_TRUE(read_bilevel_png(m.work_dir.path + "/w.png", &page));
    int left = -1, right = -1, dots = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.at(x, y)) {
          if (left < 0 || x < left) left = x;
          right = std::max(right, x);
          ++dots;
        }
    EXPECT_EQ(left, crop ? 2300 : 2375);
    EXPECT_EQ(right, crop ? 2619 : 2474);
    EXPECT_EQ(dots, crop ? 320 : 100);
  }
}

TEST(Preview, HelpSaysHowToUseIt) {
  TestMachine m;
  RunResult r = m.run({"pcsim", "preview", "--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(
      r.out.find("usage: pcsim preview [--crop] [--pages N] SOURCE OUT\n"),
      std::string::npos);
  EXPECT_NE(r.out.find("OUT.pdf is one PDF"), std::string::npos) << r.out;
}

}  // namespace
