// Pictures drawn by the real viewpict on a machine directory, read back
// through `pcsim pixels`: every packing in its mode (interleaved banks and
// bit planes included) lands pixel for pixel, and the decoder's rules for
// runs, row ends, limits and the screen's previous contents hold.
#include <stdint.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/viewer/pcx_file.h"

namespace {

// Pixel values of `bits` bits in runs of random length, so that the file
// stays within the viewer's limit while neighbours still differ.
std::vector<uint8_t> random_picture(int width, int height, int bits,
                                    unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(width * height);
  const int values = 1 << bits;
  const int longest = std::max(12, width * height / 4000);
  for (size_t i = 0; i < pixels.size();) {
    const uint8_t value = random() % values;
    for (int run = 1 + random() % longest; run > 0 && i < pixels.size(); --run)
      pixels[i++] = value;
  }
  return pixels;
}

struct PackingCase {
  int mode, bits, width, height, x_min, y_min;
  int pixels_per_byte;  // of the mode: where a row really starts
  bool planar;          // each byte reaches all four planes
};

const PackingCase packing_cases[] = {
    {4, 2, 320, 200, 0, 0, 4, false},
    {5, 2, 80, 20, 5, 9, 4, false},  // lands at column 4
    {6, 1, 640, 200, 0, 0, 8, false},
    {9, 4, 320, 200, 0, 0, 2, false},
    {9, 4, 64, 41, 100, 101, 2, false},
    {10, 2, 640, 200, 0, 0, 4, false},
    {13, 1, 320, 200, 0, 0, 8, true},
    {14, 4, 640, 200, 0, 0, 2, false},
    {16, 1, 640, 350, 0, 0, 8, true},
    {17, 1, 640, 480, 0, 0, 8, false},
    {18, 1, 640, 480, 0, 0, 8, true},
    {18, 1, 64, 20, 19, 451, 8, true},
    {19, 8, 320, 200, 0, 0, 1, false},
    {19, 8, 50, 30, 13, 7, 1, false},
};

TEST(DecodeTest, EveryPackingLandsInItsMode) {
  for (const PackingCase& c : packing_cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x_min
                                    << "," << c.y_min);
    TestMachine m;
    m.pcsim({"mode", std::to_string(c.mode)});
    const std::vector<uint8_t> picture =
        random_picture(c.width, c.height, c.bits, c.mode * 7 + c.x_min);
    const std::vector<uint8_t> file =
        make_pcx(picture, c.width, c.height, c.bits, c.x_min, c.y_min);
    ASSERT_LE(file.size(), 55815u);
    write_file(m.work_dir.path + "/PIC.PCX", file);
    const RunResult run = m.run({"viewpict", "pic"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    int width = 0, height = 0;
    const std::vector<uint8_t> screen = m.pixels(&width, &height);
    ASSERT_EQ(screen.size(), size_t(width) * height);
    const int left = c.x_min / c.pixels_per_byte * c.pixels_per_byte;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t expected = 0;
        const int px = x - left, py = y - c.y_min;
        if (px >= 0 && px < c.width && py >= 0 && py < c.height) {
          expected = picture[py * c.width + px];
          if (c.planar) expected = expected ? 0x0F : 0;
        }
        if (screen[y * width + x] != expected && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is "
                        << int(screen[y * width + x]) << ", not "
                        << int(expected);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Decoder rules, in mode 19 where a byte is a pixel and rows are 320 bytes
// one after the other, over a screen that already shows a pattern.
struct RuleCase {
  const char* rule;
  uint16_t x_min, y_min, y_max, bytes_per_line;
  std::vector<uint8_t> data;
  // Bytes expected from (x, y) on, running on into the next rows.
  struct Span {
    int x, y;
    std::vector<uint8_t> bytes;
  };
  std::vector<Span> spans;
};

const RuleCase rule_cases[] = {
    {"a run of five", 0, 3, 3, 5, {0xC5, 0x12}, {{0, 3, {0x12, 0x12, 0x12, 0x12, 0x12}}}},
    {"a run of one C0h, an empty run, a literal BFh",
     0, 3, 3, 2, {0xC1, 0xC0, 0xC0, 0x55, 0xBF}, {{0, 3, {0xC0, 0xBF}}}},
    {"a run is not split at the row end; the next row starts at its entry",
     0, 10, 11, 4, {1, 2, 3, 0xC5, 7, 9},
     {{0, 10, {1, 2, 3, 7, 7, 7, 7, 7}}, {0, 11, {9}}}},
    {"BytesPerLine 0 makes every code a row",
     0, 20, 29, 0, {0x11, 0x22, 0xC3, 0x33},
     {{0, 20, {0x11}}, {0, 21, {0x22}}, {0, 22, {0x33, 0x33, 0x33}}}},
    {"Ymax 0 stands for the last row; decoding ends there",
     0, 198, 0, 1, {1, 2, 3}, {{0, 198, {1}}, {0, 199, {2}}}},
    {"Ymax beyond the screen draws nothing", 0, 0, 200, 1, {1, 2, 3}, {}},
    {"Xmin beyond the screen draws nothing", 320, 0, 10, 1, {1, 2, 3}, {}},
    {"no clipping at the right edge", 319, 40, 41, 2, {0xAA, 0xBB, 0x33},
     {{319, 40, {0xAA, 0xBB}}, {319, 41, {0x33}}}},
    {"Ymin above Ymax writes row Ymin only", 7, 10, 5, 2, {1, 2, 3, 4},
     {{7, 10, {1, 2}}}},
    {"Ymin below the screen draws nothing", 0, 250, 5, 2, {1, 2, 3, 4}, {}},
    {"data ending after a count byte drops the run", 0, 50, 60, 9,
     {5, 0xC7}, {{0, 50, {5}}}},
    {"rows the data does not reach keep the screen", 0, 60, 199, 3,
     {1, 2, 3, 4}, {{0, 60, {1, 2, 3}}, {0, 61, {4}}}},
    {"one data byte below C0h", 100, 70, 70, 80, {0x42}, {{100, 70, {0x42}}}},
    {"one data byte of C0h or more", 100, 70, 70, 80, {0xC3}, {}},
};

std::vector<uint8_t> background(int width, int height) {
  std::vector<uint8_t> screen(width * height);
  for (int i = 0; i < width * height; ++i) screen[i] = 100 + (i * 7) % 100;
  return screen;
}

TEST(DecodeTest, RulesOfTheDecoder) {
  for (const RuleCase& c : rule_cases) {
    SCOPED_TRACE(c.rule);
    TestMachine m;
    m.pcsim({"mode", "19"});
    std::vector<uint8_t> expected = background(320, 200);
    m.draw(expected, 320, 200);
    PcxHeader h;
    h.x_min = c.x_min;
    h.y_min = c.y_min;
    h.y_max = c.y_max;
    h.bytes_per_line = c.bytes_per_line;
    write_file(m.work_dir.path + "/RULE.PCX", pcx_file(h, c.data));
    const RunResult run = m.run({"viewpict", "rule"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    for (const RuleCase::Span& span : c.spans)
      for (size_t i = 0; i < span.bytes.size(); ++i)
        expected[span.y * 320 + span.x + i] = span.bytes[i];
    int width = 0, height = 0;
    EXPECT_EQ(m.pixels(&width, &height), expected);
  }
}

}  // namespace
