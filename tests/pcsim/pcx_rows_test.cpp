// PCX rows in process: decoding as PCX writers code (runs across rows and
// planes, data ending early, a palette at the end that is not data), and
// the coding of rows that a copy for the viewer uses.
#include "tools/pcsim/formats/pcx_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string header(int bits, int planes, int ymax, int bytes_per_line) {
  std::string h(128, '\0');
  h[0] = 0x0A;
  h[3] = char(bits);
  h[10] = char(ymax);
  h[65] = char(planes);
  h[66] = char(bytes_per_line);
  return h;
}

PcxHeader parsed(const std::string& file) {
  PcxHeader h;
  std::string error;
  EXPECT_TRUE(parse_pcx_header(file, &h, &error)) << error;
  return h;
}

TEST(PcxRows, RunsCrossRowsAndPlanes) {
  // Two rows of two planes of two bytes: one run of 6, then 1 2.
  std::string file = header(1, 2, 1, 2) + "\xC6\x07\x01\x02";
  PcxRows rows = decode_pcx_rows(file, parsed(file));
  EXPECT_TRUE(rows.complete);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0], "\x07\x07\x07\x07");
  EXPECT_EQ(rows.rows[1], std::string("\x07\x07\x01\x02", 4));
}

TEST(PcxRows, DataEndingEarlyLeavesAShortRow) {
  std::string file = header(8, 1, 2, 4) + "\xC4\x05\x01\xC2";
  PcxRows rows = decode_pcx_rows(file, parsed(file));
  EXPECT_FALSE(rows.complete);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1], "\x01");  // the run cut after its count is dropped
}

TEST(PcxRows, TheEndPaletteIsNoData) {
  std::string palette = "\x0C" + std::string(768, '\x44');
  std::string file = header(8, 1, 1, 2) + "\x01\x02" + palette;
  PcxRows rows = decode_pcx_rows(file, parsed(file));
  EXPECT_FALSE(rows.complete);
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0], "\x01\x02");
}

TEST(PcxRows, CodingKeepsRunsInTheirRowAndMarksHighBytes) {
  std::string h = header(8, 1, 1, 70);
  std::string first = std::string(66, '\x03') + "\xC1\x04\x04\xC1";
  std::string second(70, '\xFF');
  std::string file = encode_pcx(h, {first, second}, "TAIL");
  EXPECT_EQ(file.substr(128, 8), "\xFF\x03\xC3\x03\xC1\xC1\xC2\x04");
  EXPECT_EQ(file.substr(file.size() - 4), "TAIL");
  PcxRows rows = decode_pcx_rows(file.substr(0, file.size() - 4), parsed(file));
  EXPECT_TRUE(rows.complete);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0], first);
  EXPECT_EQ(rows.rows[1], second);
}

}  // namespace
