// pcsim's PCX codec in process: decoding as PCX writers code (runs across
// rows and planes, data ending early, a palette at the end that is not
// data), the coding of rows, and the copies for the viewer: the part a
// screen holds and one plane of a planar file.
#include "tools/pcsim/formats/pcx_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/viewer/pcx_layout.h"
#include "tests/support/pcx_writer.h"

namespace {

std::string header(int bits, int planes, int xmax, int ymax,
                   int bytes_per_line) {
  PcxFields h;
  h.bits_per_pixel = uint8_t(bits);
  h.planes = uint8_t(planes);
  h.x_max = uint16_t(xmax);
  h.y_max = uint16_t(ymax);
  h.bytes_per_line = uint16_t(bytes_per_line);
  return pcx_text(pcx_header(h));
}

PcxImage decoded(const std::string& file) {
  PcxHeader h;
  std::string error;
  EXPECT_TRUE(parse_pcx_header(file, &h, &error)) << error;
  return decode_pcx(file, h);
}

TEST(PcxCodec, RunsCrossRowsAndPlanes) {
  // Two rows of two planes of two bytes: one run of 6, then 1 2.
  std::string file = header(1, 2, 15, 1, 2) + "\xC6\x07\x01\x02";
  PcxImage image = decoded(file);
  EXPECT_TRUE(image.complete);
  ASSERT_EQ(image.rows.size(), 2u);
  EXPECT_EQ(image.rows[0], "\x07\x07\x07\x07");
  EXPECT_EQ(image.rows[1], std::string("\x07\x07\x01\x02", 4));
}

// A header names its rows ymin to ymax, and one row when ymax is before
// ymin.
TEST(PcxCodec, AHeaderNamesItsRowsFromYminToYmax) {
  PcxHeader h;
  h.ymin = 2;
  h.ymax = 9;
  EXPECT_EQ(pcx_rows_named(h), 8u);
  h.ymax = 1;
  EXPECT_EQ(pcx_rows_named(h), 1u);
}

// Planes are told apart by their bytes per line; one plane needs none.
TEST(PcxCodec, PlanesWithoutBytesPerLineCannotBeToldApart) {
  PcxHeader h;
  std::string why;
  h.planes = 4;
  h.bytes_per_line = 0;
  EXPECT_FALSE(pcx_planes_apart(h, &why));
  EXPECT_EQ(why,
            "its header gives no bytes per line, so its planes cannot be "
            "told apart");
  h.bytes_per_line = 2;
  EXPECT_TRUE(pcx_planes_apart(h, &why));
  h.planes = 1;
  h.bytes_per_line = 0;
  EXPECT_TRUE(pcx_planes_apart(h, &why));
}

TEST(PcxCodec, DataEndingEarlyLeavesAShortRow) {
  std::string file = header(8, 1, 3, 2, 4) + "\xC4\x05\x01\xC2";
  PcxImage image = decoded(file);
  EXPECT_FALSE(image.complete);
  ASSERT_EQ(image.rows.size(), 2u);
  EXPECT_EQ(image.rows[1], "\x01");  // the run cut after its count is dropped
}

TEST(PcxCodec, TheEndPaletteIsNoData) {
  std::string palette = "\x0C" + std::string(768, '\x44');
  std::string file = header(8, 1, 1, 1, 2) + "\x01\x02" + palette;
  PcxImage image = decoded(file);
  EXPECT_FALSE(image.complete);
  ASSERT_EQ(image.rows.size(), 1u);
  EXPECT_EQ(image.rows[0], "\x01\x02");
  EXPECT_EQ(image.end_palette, palette);
}

TEST(PcxCodec, CodingKeepsRunsInTheirRowAndMarksHighBytes) {
  std::string first = std::string(66, '\x03') + "\xC1\x04\x04\xC1";
  std::string second(70, '\xFF');
  PcxImage image = decoded(header(8, 1, 69, 1, 70));
  image.rows = {first, second};
  image.end_palette = "TAIL";
  std::string file = encode_pcx(image);
  EXPECT_EQ(file.substr(0, pcx::kHeaderSize), image.header_bytes);
  EXPECT_EQ(file.substr(pcx::kHeaderSize, 8),
            "\xFF\x03\xC3\x03\xC1\xC1\xC2\x04");
  EXPECT_EQ(file.substr(file.size() - 4), "TAIL");
  PcxImage again = decoded(file.substr(0, file.size() - 4));
  EXPECT_TRUE(again.complete);
  ASSERT_EQ(again.rows.size(), 2u);
  EXPECT_EQ(again.rows[0], first);
  EXPECT_EQ(again.rows[1], second);
}

// A picture of 24 x 3 pixels in two planes of 1 bit, 3 bytes a plane's
// row, each byte telling its row, plane and column.
std::string planar_file() {
  std::string data;
  for (int y = 0; y < 3; ++y)
    for (int p = 0; p < 2; ++p)
      for (int x = 0; x < 3; ++x) data += char(y << 4 | p << 2 | x);
  std::string coded = header(1, 2, 23, 2, 3);
  for (char byte : data) coded += std::string("\xC1") + byte;
  return coded;
}

TEST(PcxCodec, ACropKeepsEachPlanesLeftBytesAndTheFirstRows) {
  // A screen of 16 x 2 holds two bytes of each plane's row, two rows.
  PcxImage part = cropped_pcx(decoded(planar_file()), 16, 2);
  EXPECT_EQ(part.header.xmax, 15);
  EXPECT_EQ(part.header.ymax, 1);
  EXPECT_EQ(part.header.bytes_per_line, 2);
  ASSERT_EQ(part.rows.size(), 2u);
  EXPECT_EQ(part.rows[1], std::string("\x10\x11\x14\x15", 4));
  // Its file says so and decodes to the same rows.
  PcxImage again = decoded(encode_pcx(part));
  EXPECT_EQ(again.header.xmax, 15);
  EXPECT_EQ(again.header.ymax, 1);
  EXPECT_EQ(again.header.bytes_per_line, 2);
  EXPECT_EQ(again.rows, part.rows);
}

TEST(PcxCodec, ACropIsWholeWhenTheRowsItKeepsAre) {
  // The data ends in the last row: two bytes short.
  std::string file = planar_file();
  file.resize(file.size() - 4);
  ASSERT_FALSE(decoded(file).complete);
  EXPECT_TRUE(cropped_pcx(decoded(file), 16, 2).complete);
  PcxImage short_part = cropped_pcx(decoded(file), 16, 3);
  EXPECT_FALSE(short_part.complete);
  EXPECT_EQ(short_part.rows.back(), std::string("\x20\x21\x24", 3));
}

TEST(PcxCodec, APlaneIsAFileOfOneBitInOnePlane) {
  PcxImage image = decoded(planar_file());
  PcxImage plane = pcx_plane(image, 1);
  PcxImage again = decoded(encode_pcx(plane));
  EXPECT_EQ(again.header.bits_per_pixel, 1);
  EXPECT_EQ(again.header.planes, 1);
  EXPECT_EQ(again.header.bytes_per_line, 3);
  EXPECT_EQ(again.header.ymax, 2);
  ASSERT_EQ(again.rows.size(), 3u);
  EXPECT_EQ(again.rows[2], std::string("\x24\x25\x26", 3));
  EXPECT_TRUE(again.complete);
}

}  // namespace
