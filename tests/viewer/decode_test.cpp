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

#include "programs/viewer/viewer_limits.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

// Pixel values of `bits` bits in runs of random length, so that the file
// stays within the viewer's limit while neighbours still differ.
std::vector<uint8_t> random_picture(int width, int height, int bits,
                                    unsigned seed) {
  // The caller's seed fixes the picture, so a failing pixel has the same expected value when the
  // test is run again.
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(width * height);
  const int values = 1 << bits;
  // The longest run grows with the area to keep the file small: 640 by 480 gives 307200 / 4000 =
  // 76 pixels, 320 by 200 gives 16, and a 64 by 41 picture falls back to the floor of 12.
  const int longest = std::max(12, width * height / 4000);
  // The loop header has no step because the inner loop advances i; each pass writes at least one
  // pixel, so it ends.
  for (size_t i = 0; i < pixels.size();) {
    const uint8_t value = random() % values;
    // A run is 1 to `longest` pixels, and the size check cuts the last one at the end of the
    // picture. Pixels are stored row after row, so a run may cross a row end.
    for (int run = 1 + random() % longest; run > 0 && i < pixels.size(); --run)
      pixels[i++] = value;
  }
  return pixels;
}

// One picture and the place its header asks for. `bits` is the depth of the values in the file,
// which for planar modes differs from the values read back from the screen.
struct PackingCase {
  int mode, bits, width, height, x_min, y_min;
  int pixels_per_byte;  // of the mode: where a row really starts
  // Such a mode shows a set bit of the file as 0Fh, since the same bit is set in all four planes.
  bool planar;          // each byte reaches all four planes
};

// clang-format off
const PackingCase packing_cases[] = {
    {.mode = 4, .bits = 2, .width = 320, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 4, .planar = false},
    {.mode = 5, .bits = 2, .width = 80, .height = 20, .x_min = 5, .y_min = 9,
     .pixels_per_byte = 4, .planar = false},  // lands at column 4
    {.mode = 6, .bits = 1, .width = 640, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 8, .planar = false},
    {.mode = 9, .bits = 4, .width = 320, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 2, .planar = false},
    {.mode = 9, .bits = 4, .width = 64, .height = 41, .x_min = 100, .y_min = 101,
     .pixels_per_byte = 2, .planar = false},
    {.mode = 10, .bits = 2, .width = 640, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 4, .planar = false},
    {.mode = 13, .bits = 1, .width = 320, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 8, .planar = true},
    {.mode = 14, .bits = 4, .width = 640, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 2, .planar = false},
    {.mode = 16, .bits = 1, .width = 640, .height = 350, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 8, .planar = true},
    {.mode = 17, .bits = 1, .width = 640, .height = 480, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 8, .planar = false},
    {.mode = 18, .bits = 1, .width = 640, .height = 480, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 8, .planar = true},
    {.mode = 18, .bits = 1, .width = 64, .height = 20, .x_min = 19, .y_min = 451,
     .pixels_per_byte = 8, .planar = true},
    {.mode = 19, .bits = 8, .width = 320, .height = 200, .x_min = 0, .y_min = 0,
     .pixels_per_byte = 1, .planar = false},
    {.mode = 19, .bits = 8, .width = 50, .height = 30, .x_min = 13, .y_min = 7,
     .pixels_per_byte = 1, .planar = false},
};
// clang-format on

TEST(DecodeTest, EveryPackingLandsInItsMode) {
  for (const PackingCase& c : packing_cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " at " << c.x_min << "," << c.y_min);
    // A new machine for each case keeps one picture's pixels out of the next comparison, which
    // expects 0 around the picture.
    TestMachine m;
    m.pcsim({"mode", std::to_string(c.mode)});
    // Mixing mode and column into the seed gives two cases of one mode different pictures: mode 18
    // uses 126 at column 0 and 145 at column 19.
    const std::vector<uint8_t> picture =
        random_picture(c.width, c.height, c.bits, c.mode * 7 + c.x_min);
    const std::vector<uint8_t> file =
        make_pcx(picture, c.width, c.height, c.bits, c.x_min, c.y_min);
    // A larger file would be refused at loading and say nothing about the packing, so the test
    // stops here instead.
    ASSERT_LE(file.size(), viewpict::image_buffer_size);
    write_file(m.work_dir.path + "/PIC.PCX", file);
    const RunResult run = m.run({"viewpict", "pic"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    int width = 0, height = 0;
    const std::vector<uint8_t> screen = m.pixels(&width, &height);
    // The loops below index `screen` by the reported width and height, so a size that does not
    // match must end the test first.
    ASSERT_EQ(screen.size(), size_t(width) * height);
    // Drawing starts on a whole byte, so integer division rounds the column down: x_min 19 with 8
    // pixels per byte gives 19 / 8 * 8 = 16, and x_min 5 with 4 gives 4. Rows need no rounding.
    const int left = c.x_min / c.pixels_per_byte * c.pixels_per_byte;
    int wrong = 0;
    // The whole screen is checked, not just the picture's area, so that stray writes outside it
    // are found as well.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t expected = 0;
        const int px = x - left, py = y - c.y_min;
        if (px >= 0 && px < c.width && py >= 0 && py < c.height) {
          expected = picture[py * c.width + px];
          if (c.planar) expected = expected ? 0x0F : 0;
        }
        // `wrong` goes up only on a mismatch, as && skips its right side otherwise. The first five
        // are reported one by one and the rest are just counted, which keeps a badly placed
        // picture from flooding the log.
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
  PcxFields header;
  // Codes as they follow the header. A byte of C0h or more holds a run length in its low six bits
  // and the next byte is the value: C5h 12h is five times 12h. A lower byte stands for itself, so
  // a single C0h has to be written as C1h C0h.
  std::vector<uint8_t> data;
  // Bytes expected from (x, y) on, running on into the next rows.
  struct Span {
    // Taken as the offset y * 320 + x, so a span may pass the right edge: two bytes from (319, 40)
    // land at offsets 13119 and 13120, the second being (0, 41).
    int x, y;
    std::vector<uint8_t> bytes;
  };
  // Only these bytes may differ from the background; an empty list means that the screen must stay
  // as it was.
  std::vector<Span> spans;
};

// clang-format off
const RuleCase rule_cases[] = {
    {.rule = "a run of five",
     .header = {.y_min = 3, .y_max = 3, .bytes_per_line = 5},
     .data = {0xC5, 0x12},
     .spans = {{0, 3, {0x12, 0x12, 0x12, 0x12, 0x12}}}},
    {.rule = "a run of one C0h, an empty run, a literal BFh",
     .header = {.y_min = 3, .y_max = 3, .bytes_per_line = 2},
     .data = {0xC1, 0xC0, 0xC0, 0x55, 0xBF},
     .spans = {{0, 3, {0xC0, 0xBF}}}},
    {.rule = "a run is not split at the row end; the next row starts at its entry",
     .header = {.y_min = 10, .y_max = 11, .bytes_per_line = 4},
     .data = {1, 2, 3, 0xC5, 7, 9},
     .spans = {{0, 10, {1, 2, 3, 7, 7, 7, 7, 7}}, {0, 11, {9}}}},
    {.rule = "BytesPerLine 0 makes every code a row",
     .header = {.y_min = 20, .y_max = 29, .bytes_per_line = 0},
     .data = {0x11, 0x22, 0xC3, 0x33},
     .spans = {{0, 20, {0x11}}, {0, 21, {0x22}}, {0, 22, {0x33, 0x33, 0x33}}}},
    {.rule = "Ymax 0 stands for the last row; decoding ends there",
     .header = {.y_min = 198, .y_max = 0, .bytes_per_line = 1},
     .data = {1, 2, 3},
     .spans = {{0, 198, {1}}, {0, 199, {2}}}},
    {.rule = "Ymax beyond the screen draws nothing",
     .header = {.y_min = 0, .y_max = 200, .bytes_per_line = 1},
     .data = {1, 2, 3},
     .spans = {}},
    {.rule = "Xmin beyond the screen draws nothing",
     .header = {.x_min = 320, .y_min = 0, .y_max = 10, .bytes_per_line = 1},
     .data = {1, 2, 3},
     .spans = {}},
    {.rule = "no clipping at the right edge",
     .header = {.x_min = 319, .y_min = 40, .y_max = 41, .bytes_per_line = 2},
     .data = {0xAA, 0xBB, 0x33},
     .spans = {{319, 40, {0xAA, 0xBB}}, {319, 41, {0x33}}}},
    {.rule = "Ymin above Ymax writes row Ymin only",
     .header = {.x_min = 7, .y_min = 10, .y_max = 5, .bytes_per_line = 2},
     .data = {1, 2, 3, 4},
     .spans = {{7, 10, {1, 2}}}},
    {.rule = "Ymin below the screen draws nothing",
     .header = {.y_min = 250, .y_max = 5, .bytes_per_line = 2},
     .data = {1, 2, 3, 4},
     .spans = {}},
    {.rule = "data ending after a count byte drops the run",
     .header = {.y_min = 50, .y_max = 60, .bytes_per_line = 9},
     .data = {5, 0xC7},
     .spans = {{0, 50, {5}}}},
    {.rule = "rows the data does not reach keep the screen",
     .header = {.y_min = 60, .y_max = 199, .bytes_per_line = 3},
     .data = {1, 2, 3, 4},
     .spans = {{0, 60, {1, 2, 3}}, {0, 61, {4}}}},
    {.rule = "one data byte below C0h",
     .header = {.x_min = 100, .y_min = 70, .y_max = 70, .bytes_per_line = 80},
     .data = {0x42},
     .spans = {{100, 70, {0x42}}}},
    {.rule = "one data byte of C0h or more",
     .header = {.x_min = 100, .y_min = 70, .y_max = 70, .bytes_per_line = 80},
     .data = {0xC3},
     .spans = {}},
};
// clang-format on

std::vector<uint8_t> background(int width, int height) {
  std::vector<uint8_t> screen(width * height);
  // Values run from 100 to 199, so no background pixel is 0 and an erased one shows. Since 7 and
  // 100 share no factor, the pattern repeats only after 100 pixels, and neighbours in a row
  // differ.
  for (int i = 0; i < width * height; ++i) screen[i] = 100 + (i * 7) % 100;
  return screen;
}

TEST(DecodeTest, RulesOfTheDecoder) {
  for (const RuleCase& c : rule_cases) {
    SCOPED_TRACE(c.rule);
    TestMachine m;
    m.pcsim({"mode", "19"});
    std::vector<uint8_t> expected = background(320, 200);
    // The pattern has to be drawn after the mode is set and before the viewer runs. `expected` is
    // the plain background at this point and receives the spans later.
    m.draw(expected, 320, 200);
    write_file(m.work_dir.path + "/RULE.PCX", pcx_file(c.header, c.data));
    const RunResult run = m.run({"viewpict", "rule"});
    // Cases that draw nothing must succeed too: an image outside the screen or a cut-off run is
    // not an error.
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    for (const RuleCase::Span& span : c.spans)
      for (size_t i = 0; i < span.bytes.size(); ++i)
        expected[span.y * 320 + span.x + i] = span.bytes[i];
    int width = 0, height = 0;
    // Comparing the full screen proves both that the spans were written and that nothing else was
    // touched.
    EXPECT_EQ(m.pixels(&width, &height), expected);
  }
}

}  // namespace
