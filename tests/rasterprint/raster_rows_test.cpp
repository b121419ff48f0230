// The tests' reader of raster rows, on the edges that decide whether a
// print was whole, broken off or wrong.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/raster_rows.h"

namespace {

// Each case gives printer bytes, the verdict the splitter must reach and the number of whole rows
// it must have handed over by then. Rows found before the bad spot count under the failing
// verdicts too: a good row followed by ESC "&l0H" is kOther with 1 row.
TEST(RasterRows, SplitsWholeCutAndOtherBytes) {
  const std::string row = raster_row("\x80\x01");
  const struct {
    std::string bytes;
    RasterSplit split;
    size_t rows;
  } cases[] = {
      {"", RasterSplit::kWholeRows, 0},
      {row + row, RasterSplit::kWholeRows, 2},
      {raster_row(std::string(492, 'x')), RasterSplit::kWholeRows, 1},
      {row + "\x1b*", RasterSplit::kCutShort, 1},
      {row + "\x1b*b49", RasterSplit::kCutShort, 1},
      {row + "\x1b*b2W\x80", RasterSplit::kCutShort, 1},
      {raster_row(std::string(493, 'x')), RasterSplit::kOther, 0},
      {"\x1b*b02W\x80\x01", RasterSplit::kOther, 0},
      {"\x1b*b0W", RasterSplit::kOther, 0},
      {"\x1b*b1000", RasterSplit::kOther, 0},
      {"\x1b*bW", RasterSplit::kOther, 0},
      {row + "\x1b&l0H", RasterSplit::kOther, 1},
  };
  for (const auto& c : cases) {
    // Fresh for each case, because the splitter appends to the rows it is given.
    RasterRows rows;
    std::string why;
    EXPECT_EQ(split_raster_rows(c.bytes, &rows, &why), c.split) << c.bytes;
    EXPECT_EQ(rows.size(), c.rows) << c.bytes;
  }
}

}  // namespace
