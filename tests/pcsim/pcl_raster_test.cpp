// The PCL raster interpreter in process: rows sent in every compression
// method come back dot for dot, commands it does not render are passed
// over, pages end where a printer ends them, and bad or cut-off input ends
// cleanly. netpbm's pbmtolj serves as an encoder written elsewhere.
#include "tools/pcl/pcl_raster.h"

#include <stdint.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/raster_rows.h"
#include "tests/support/run_program.h"

namespace {

// A std::string, so that + joins it to literals. Keeping it apart from the next character also
// matters: in one literal, "\x1b" followed by E would be read as a single longer hex escape.
const std::string kEsc = "\x1b";

// A picture as one byte per dot, 1 for black.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dots;
  // White beyond the right and bottom edges lets pictures of different sizes be compared. Negative
  // coordinates are not caught, so callers start from 0.
  int at(int x, int y) const {
    return x < width && y < height ? dots[y * width + x] : 0;
  }
};

// A picture with what encoders meet: blank rows, long runs, noise, rows
// that repeat the one above and rows that change it in a few far-apart
// places (delta offsets past 31 and past 286 bytes).
Bitmap test_bitmap(int width, int height) {
  Bitmap b{width, height, std::vector<uint8_t>(width * height, 0)};
  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  uint32_t random = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &b.dots[y * width];
    // Only rows 3 and 4 of each group of six read the row above, and row 0 is neither, so the null
    // pointer is not followed.
    const uint8_t* above = y > 0 ? row - width : nullptr;
    switch (y % 6) {
      case 0: break;
      case 1:
        // The run's start moves with the row and its end is cut at the right edge: row 1 is black
        // from dot 37 to dot 336, if the picture is that wide.
        for (int x = (y * 37) % width; x < width && x < (y * 37) % width + 300;
             ++x)
          row[x] = 1;
        break;
      case 2:
        for (int x = 0; x < width; ++x) {
          random = random * 1103515245 + 12345;
          row[x] = (random >> 16) & 1;
        }
        break;
      case 3:
        for (int x = 0; x < width; ++x) row[x] = above[x];
        break;
      case 4:
        for (int x = 0; x < width; ++x) row[x] = above[x];
        // These dots lie in bytes 0, 5, 290 and 299. After byte 5 the next change is 284 bytes on
        // from byte 6, which is too far for the five offset bits of a delta command. Narrow
        // pictures get just the dots that fit.
        for (int x : {3, 41, 8 * 290 + 1, 8 * 299 + 7})
          if (x < width) row[x] ^= 1;
        break;
      case 5:
        // Every third dot gives the bytes 92 49 24 over and over, so no two neighbours are equal
        // and the packing methods find no run.
        for (int x = 0; x < width; ++x) row[x] = x % 3 == 0;
        break;
    }
  }
  return b;
}

// Eight dots to a byte with the leftmost in the high bit, as raster rows and P4 files carry them.
// Unused low bits of the last byte stay 0: a 45-dot row takes 6 bytes with 3 spare bits.
std::string packed_row(const Bitmap& b, int y) {
  std::string bytes((b.width + 7) / 8, '\0');
  for (int x = 0; x < b.width; ++x)
    if (b.at(x, y))
      bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
  return bytes;
}

// Compression method 1: pairs of a repeat count less one and the byte. A run over 256 bytes is
// split, so 300 zero bytes become FF 00 and 2B 00, for 256 and 44. A byte that stands alone still
// costs two.
std::string encode_runs(const std::string& row) {
  std::string out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    while (i + n < row.size() && n < 256 && row[i + n] == row[i]) ++n;
    out += static_cast<char>(n - 1);
    out += row[i];
    i += n;
  }
  return out;
}

// Compression method 2, PackBits. A control byte of 0 to 127 announces that many plus one literal
// bytes; a negative one, 1 - n, repeats the next byte n times. With at most 128 repeats the lowest
// value is -127, so -128, which PackBits keeps as a no-op, does not occur. The bytes a b b b
// become 00 a FE b.
std::string encode_packbits(const std::string& row) {
  std::string out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    while (i + n < row.size() && n < 128 && row[i + n] == row[i]) ++n;
    if (n >= 2) {
      out += static_cast<char>(1 - static_cast<int>(n));
      out += row[i];
      i += n;
    } else {
      size_t start = i;
      // The literal stretch stops in front of the first pair of equal bytes, which the next round
      // then sends as a run, or at 128 bytes, the most one control byte can announce.
      while (i < row.size() && i - start < 128 &&
             !(i + 1 < row.size() && row[i + 1] == row[i]))
        ++i;
      if (i == start) ++i;
      out += static_cast<char>(i - start - 1);
      out += row.substr(start, i - start);
    }
  }
  return out;
}

// Compression method 3: only the stretches that differ from the seed, the row above, are sent. A
// row equal to its seed gives no bytes at all. Bytes past the end of the seed count as changed, so
// with an empty seed the whole row is sent, zeros included. A seed longer than the row would leave
// its tail unmentioned; the callers use rows of one length.
std::string encode_delta(const std::string& row, const std::string& seed) {
  std::string out;
  size_t at = 0;  // first byte after the last one replaced
  for (size_t i = 0; i < row.size();) {
    if (i < seed.size() && row[i] == seed[i]) {
      ++i;
      continue;
    }
    size_t n = 0;
    // The count has three bits, stored less one, so a command replaces at most 8 bytes. A ninth
    // changed byte goes into a further command with offset 0.
    while (i + n < row.size() && n < 8 &&
           !(i + n < seed.size() && row[i + n] == seed[i + n]))
      ++n;
    // Offsets count from the byte after the last one replaced, not from the start of the row. With
    // bytes 0 and 5 changed, the second offset is 4.
    size_t offset = i - at;
    out += static_cast<char>(((n - 1) << 5) | (offset < 31 ? offset : 31));
    if (offset >= 31) {
      // An offset field of 31 says that more bytes follow and add to it, and each FF says that yet
      // another follows. The last byte must therefore be below 255 and is written even when it is
      // 0: 284 is 31 then FD, and 286 is 31 then FF 00.
      for (offset -= 31; offset >= 255; offset -= 255) out += '\xff';
      out += static_cast<char>(offset);
    }
    out += row.substr(i, n);
    i += n;
    at = i;
  }
  return out;
}

// Every row of `b` in compression method `method`, between start and end.
std::string raster_stream(const Bitmap& b, int method) {
  // No resolution is set, so these streams print at the default 75 dots per inch.
  std::string out = kEsc + "*r1A" + kEsc + "*b" + std::to_string(method) + "M";
  std::string seed;
  for (int y = 0; y < b.height; ++y) {
    std::string row = packed_row(b, y);
    switch (method) {
      case 0: out += raster_row(row); break;
      case 1: out += raster_row(encode_runs(row)); break;
      case 2: out += raster_row(encode_packbits(row)); break;
      case 3: out += raster_row(encode_delta(row, seed)); break;
    }
    // The seed is the row as dots, not as sent, because the decoder compares with what it has
    // decoded. It is empty for the first row, in step with a decoder that starts each raster with
    // a blank seed.
    seed = row;
  }
  return out + kEsc + "*rB";
}

// The same bit order as packed_row, with rows of whole bytes. Outside the right and bottom edges
// the answer is white, as in Bitmap::at, which same_dots depends on.
int dot(const PclPage& page, int x, int y) {
  if (x >= page.width || y >= page.height) return 0;
  return (page.rows[y * ((page.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// Pages and the result of one run.
struct Render {
  PclResult result;
  std::vector<PclPage> pages;
};

Render render(const std::string& bytes) {
  Render r;
  r.result = render_pcl(reinterpret_cast<const uint8_t*>(bytes.data()),
                        bytes.size(), [&](const PclPage& page) {
                          // The page is copied, so the tests can look at it after the callback has
                          // returned.
                          r.pages.push_back(page);
                          return true;
                        });
  return r;
}

// Both pictures with white around them to the larger one's size.
::testing::AssertionResult same_dots(const PclPage& page, const Bitmap& b) {
  // Going over the larger size catches a stray black dot outside the smaller picture. Extra white
  // passes, so tests that care about the exact size check width and height themselves.
  int width = std::max(page.width, b.width);
  int height = std::max(page.height, b.height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dot(page, x, y) != b.at(x, y))
        return ::testing::AssertionFailure()
               << "dot (" << x << ", " << y << ") is " << dot(page, x, y)
               << ", was sent as " << b.at(x, y);
  return ::testing::AssertionSuccess();
}

// Lets same_dots compare two rendered pages, by turning the expected one into a picture.
Bitmap bitmap_of(const PclPage& page) {
  Bitmap b{page.width, page.height,
           std::vector<uint8_t>(page.width * page.height)};
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      b.dots[y * page.width + x] = dot(page, x, y);
  return b;
}

class CompressionMethod : public ::testing::TestWithParam<int> {};

TEST_P(CompressionMethod, RendersTheDotsSent) {
  // 42 rows hold each of the six row patterns seven times. At 300 bytes a row, a blank one is
  // longer than a single run of method 1 (256) or method 2 (128) can be, so the split runs are
  // tried as well.
  Bitmap b = test_bitmap(2400, 42);
  Render r = render(raster_stream(b, GetParam()));
  ASSERT_TRUE(r.result.ok()) << r.result.error;
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].width, b.width);
  EXPECT_EQ(r.pages[0].height, b.height);
  EXPECT_EQ(r.pages[0].resolution, 75);
  EXPECT_TRUE(same_dots(r.pages[0], b));
}

INSTANTIATE_TEST_SUITE_P(Methods, CompressionMethod,
                         ::testing::Values(0, 1, 2, 3), [](const auto& info) {
                           return "Method" + std::to_string(info.param);
                         });

TEST(PclRaster, SourceWidthClipsAndPadsRows) {
  Bitmap b = test_bitmap(45, 12);
  // The width in dots is given before the raster starts. Without it a 6-byte row would count as 48
  // dots.
  std::string stream = kEsc + "*r45S" + kEsc + "*r1A";
  for (int y = 0; y < b.height; ++y) {
    std::string row = packed_row(b, y);
    // Even rows carry a byte of dots past the width, odd rows stop short
    // where the rest is white.
    if (y % 2 == 0) {
      // Dots 40 to 44 fill the upper five bits of the last byte; 0x07 blackens the three behind
      // them, and the next line adds eight more. All of these must be cut off.
      row.back() = static_cast<char>(row.back() | 0x07);
      row += '\xff';
    } else if (b.at(40, y) + b.at(41, y) + b.at(42, y) + b.at(43, y) +
                   b.at(44, y) ==
               0)
      row.pop_back();
    stream += raster_row(row);
  }
  Render r = render(stream);
  ASSERT_EQ(r.pages.size(), 1u);
  // The page is as wide as the source width, not rounded up to whole bytes.
  EXPECT_EQ(r.pages[0].width, 45);
  EXPECT_TRUE(same_dots(r.pages[0], b));
}

// Rows given as the rows of bytes that should come out, blank rows empty.
struct RowCase {
  const char* name;
  std::string stream;
  std::vector<std::string> rows;
};

TEST(PclRaster, SeedRowsOffsetsAndEnds) {
  // The command byte 0x20 means two bytes at offset 0, and 0x00 one byte at offset 0. Strings with
  // a zero byte inside need their length given, or they would end at it. Since delta_b sends only
  // 81, a seed that was not cleared would show as 81 42 in place of 81.
  const std::string a = "\x81\x42";
  const std::string delta_a = std::string("\x20\x81\x42", 3);  // 2 bytes at 0
  const std::string delta_b = std::string("\x00\x81", 2);      // 1 byte at 0
  const RowCase cases[] = {
      {"empty delta row repeats the row above",
       kEsc + "*b0M" + raster_row(a) + kEsc + "*b3M" + raster_row(""),
       {a, a}},
      {"delta row changes the row above",
       kEsc + "*b3M" + raster_row(delta_a) +
           raster_row(std::string("\x01", 1) + "\xff"),
       {a, "\x81\xff"}},
      {"y offset skips rows and clears the seed",
       kEsc + "*b3M" + raster_row(delta_a) + kEsc + "*b2Y" +
           raster_row(delta_b),
       {a, "", "", "\x81"}},
      {"end of raster clears the seed",
       kEsc + "*b3M" + raster_row(delta_a) + kEsc + "*rB" + raster_row(delta_b),
       {a, "\x81"}},
      {"ESC*rC sets method 0 again",
       kEsc + "*b2M" + kEsc + "*rC" + raster_row(a),
       {a}},
      {"ESC*rB keeps the method",
       kEsc + "*b1M" + kEsc + "*rB" + raster_row(std::string("\x01\x81", 2)),
       {"\x81\x81"}},
      {"a zero-length row is a blank row",
       raster_row("") + raster_row(a),
       {"", a}},
      {"combined commands carry their data",
       kEsc + "*b0m2W" + a + kEsc + "*b1y2W" + a,
       {a, "", a}},
  };
  // Some rows tell the methods apart by what a wrong reading would give: 81 42 read as method 2
  // would be 128 bytes of 42, where ESC*rC must bring back the plain two bytes. In the combined
  // form a small letter ends one command and keeps the sequence open, so "*b0m2W" sets the method
  // and sends a row.
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Render r = render(c.stream);
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    const PclPage& page = r.pages[0];
    ASSERT_EQ(page.height, static_cast<int>(c.rows.size()));
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        // Bytes past the end of the listed row count as white, so a row listed as empty must be
        // blank over the page's whole width.
        int sent = x / 8 < static_cast<int>(c.rows[y].size())
                       ? (c.rows[y][x / 8] >> (7 - x % 8)) & 1
                       : 0;
        EXPECT_EQ(dot(page, x, y), sent) << "dot (" << x << ", " << y << ")";
      }
  }
}

// The count comes from the data itself, so the two cannot disagree. The head may hold finished
// commands in small letters, as "(s1p12.5v0s3b" does, and the count and terminator then close the
// sequence.
std::string data_command(const std::string& head, char terminator,
                         const std::string& data) {
  return kEsc + head + std::to_string(data.size()) + terminator + data;
}

TEST(PclRaster, PassesOverCommandsItDoesNotRender) {
  // Data that would draw, or end the page, if it were read as commands.
  const std::string trap = raster_row("\xff\xff") + "\x0c" + kEsc + "E";
  const std::string inserts[] = {
      data_command("(s", 'W', trap),
      data_command(")s", 'W', trap),
      data_command("(f", 'W', trap),
      data_command("&p", 'X', trap),
      data_command("*c", 'W', trap),
      data_command("*v", 'W', trap),
      data_command("&n", 'W', trap),
      data_command("*m", 'W', trap),
      data_command("*l", 'W', trap),
      data_command("*i", 'W', trap),
      data_command("&b", 'W', trap),
      data_command("*o", 'W', trap),
      data_command("*g", 'W', trap),
      data_command("*b", 'V', trap),
      data_command("(s1p12.5v0s3b", 'W', trap),
      kEsc + "(s" + std::to_string(trap.size()) + ".0W" + trap,
      kEsc + "&l8C",
      kEsc + "*c100a50b0P",
      kEsc + "9" + kEsc + "=" + kEsc + "z",
      kEsc + "%-12345X@PJL ENTER LANGUAGE=PCL\r\n",
      "Some text",
      kEsc + "*p12",  // broken off by the next escape
      kEsc + "&a",
      kEsc + "\x01",
  };
  Bitmap b = test_bitmap(64, 12);
  Render plain = render(raster_stream(b, 2));
  ASSERT_EQ(plain.pages.size(), 1u);
  ASSERT_TRUE(same_dots(plain.pages[0], b));
  std::string head = raster_stream(b, 2);
  // The first row command past the halfway point, so the insert falls between two rows of an open
  // raster, and the rows after it must carry on where they were.
  size_t middle = head.find(kEsc + "*b", head.size() / 2);
  for (const std::string& insert : inserts) {
    SCOPED_TRACE(::testing::PrintToString(insert));
    std::string stream = head;
    stream.insert(middle, insert);
    Render r = render(stream);
    EXPECT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(same_dots(r.pages[0], b));
  }
}

TEST(PclRaster, RasterStartsAtTheLeftEdgeOrTheCursor) {
  struct Case {
    std::string setup;
    int x, y;  // where the row's first dot lands
    int resolution;
  } cases[] = {
      {kEsc + "*p80X" + kEsc + "*r1A", 20, 0, 75},
      {kEsc + "*p80X" + kEsc + "*r0A", 0, 0, 75},
      {kEsc + "*p80X", 0, 0, 75},  // rows alone start at the left edge
      {kEsc + "*p80X" + kEsc + "*r1A" + kEsc + "*r0A", 20, 0, 75},
      {kEsc + "*p80x+40Y" + kEsc + "*r1A", 20, 10, 75},
      {kEsc + "&a720h+384V" + kEsc + "*r1A", 75, 40, 75},
      {kEsc + "&u600D" + kEsc + "*p600X" + kEsc + "*r1A", 75, 0, 75},
      {kEsc + "*p80X" + kEsc + "*p+40X" + kEsc + "*r1A", 30, 0, 75},
      {kEsc + "*p80X" + kEsc + "*p-400X" + kEsc + "*r1A", 0, 0, 75},
      {kEsc + "*t300R" + kEsc + "*p80X" + kEsc + "*r1A", 80, 0, 300},
      {kEsc + "*r1A" + raster_row("") + kEsc + "*rB" + kEsc + "*p8X" + kEsc +
           "*r1A",
       2, 1, 75},
  };
  // Cursor moves are in units of 1/300 inch unless ESC&u says otherwise, so 80 units are 20 dots
  // at 75 per inch and 80 dots at 300. ESC&a with h and v counts 1/720 inch: 720 is 75 dots and
  // 384 is 40. A signed value is relative, so 80 and +40 give 30 dots, and a move past the left
  // edge stops at 0. A second start inside an open raster changes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.setup));
    Render r = render(c.setup + raster_row("\x80") + kEsc + "*rB");
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    const PclPage& page = r.pages[0];
    EXPECT_EQ(page.resolution, c.resolution);
    // The single byte sent covers 8 dots, white ones included, so the page reaches 8 dots past the
    // start and ends with that row.
    EXPECT_EQ(page.width, c.x + 8);
    EXPECT_EQ(page.height, c.y + 1);
    Bitmap expected{page.width, page.height,
                    std::vector<uint8_t>(page.width * page.height, 0)};
    if (c.x < page.width && c.y < page.height)
      expected.dots[c.y * page.width + c.x] = 1;
    EXPECT_TRUE(same_dots(page, expected));
  }
}

// The page on its sheet, at 300 dpi: where a one-dot row sent after the
// setup lands, on which sheet, as HP's page layout puts it.
TEST(PclRaster, PagesLieOnTheirSheetAsThePrinterLaysThemOut) {
  struct Case {
    std::string setup;
    int sheet_width, sheet_height;
    int x, y;  // the dot's place on the sheet
  } cases[] = {
      // Letter: the logical page 75 dots in; the first line 3/4 of 1/6 inch
      // below the 1/2-inch top margin.
      {"", 2550, 3300, 75, 188},
      {kEsc + "&l26A", 2480, 3507, 71, 188},
      {kEsc + "&l3A", 2550, 4200, 75, 188},
      {kEsc + "&l1A", 2175, 3150, 75, 188},
      {kEsc + "&l1O" + kEsc + "*r0F", 3300, 2550, 60, 188},
      {kEsc + "&l26a1O" + kEsc + "*r0F", 3507, 2480, 59, 188},
      {kEsc + "&l-180u36Z", 2550, 3300, 0, 203},
      // A top margin above the cursor leaves it where it is.
      {kEsc + "&l0E", 2550, 3300, 75, 188},
      {kEsc + "&l0E" + kEsc + "*p0x0Y", 2550, 3300, 75, 0},
      {kEsc + "&l0E" + kEsc + "*p300x600Y", 2550, 3300, 375, 600},
      {kEsc + "&a720h720V", 2550, 3300, 375, 450},
      {kEsc + "&a10L\r", 2550, 3300, 375, 188},
      {kEsc + "&a10C" + kEsc + "&a2R", 2550, 3300, 375, 288},
      {"\n\n", 2550, 3300, 75, 288},
      {kEsc + "&l8D\n", 2550, 3300, 75, 225},
      {kEsc + "&l4C\n", 2550, 3300, 75, 213},
      {kEsc + "&k24H" + kEsc + "&a4C", 2550, 3300, 315, 188},
      {kEsc + "*p300X" + kEsc + "*r0A", 2550, 3300, 75, 188},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.setup));
    Render r = render(kEsc + "*t300R" + c.setup + kEsc + "*r1A" +
                      raster_row("\x80") + kEsc + "*rB\x0c");
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    const PclPage& page = r.pages[0];
    EXPECT_EQ(page.sheet_width, c.sheet_width);
    EXPECT_EQ(page.sheet_height, c.sheet_height);
    int x = -1, y = -1;
    // Only one dot is black, so the search stops as soon as x is set. If none is found, both stay
    // -1 and the checks below fail.
    for (int row = 0; row < page.height && x < 0; ++row)
      for (int column = 0; column < page.width && x < 0; ++column)
        if (dot(page, column, row)) x = column, y = row;
    // A page holds only the part of the sheet it needs; left and top say where its first dot lies
    // on the sheet.
    EXPECT_EQ(page.left + x, c.x);
    EXPECT_EQ(page.top + y, c.y);
    // The printer leaves 50 dots, 1/6 inch, unprinted at the left and right edges of the sheet,
    // whatever the paper or orientation.
    EXPECT_EQ(page.printable.left, 50);
    EXPECT_EQ(page.printable.right, c.sheet_width - 50);
  }
  // Points at any resolution; a sheet of dots rounds up.
  Render a4 = render(kEsc + "&l26A" + raster_row("\x80"));
  ASSERT_EQ(a4.pages.size(), 1u);
  EXPECT_NEAR(a4.pages[0].sheet_width_pt, 595.276, 0.001);
  EXPECT_NEAR(a4.pages[0].sheet_height_pt, 841.89, 0.001);
  EXPECT_EQ(a4.pages[0].sheet_width, 620);
  EXPECT_EQ(a4.pages[0].sheet_height, 877);
}

// The black dots of a page as the printer leaves them on its sheet: in
// the printable area and on the logical page.
PclBox dots_on_sheet(const PclPage& page) {
  // Left and top are inclusive, right and bottom exclusive, so 8 dots from 75 on are 75 to 83. All
  // -1 means that nothing was left on the sheet.
  PclBox box{-1, -1, -1, -1};
  const PclBox printed = page.printed();
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      // The limits are in sheet coordinates, so each dot is moved there before it is tested.
      int sx = page.left + x, sy = page.top + y;
      if (!dot(page, x, y) || sx < printed.left || sx >= printed.right ||
          sy < printed.top || sy >= printed.bottom)
        continue;
      // The first dot sets the box. Taking the minimum with the initial -1 would otherwise hold
      // left and top at -1 for good.
      if (box.left < 0) box = {sx, sy, sx + 1, sy + 1};
      box = {std::min(box.left, sx), std::min(box.top, sy),
             std::max(box.right, sx + 1), std::max(box.bottom, sy + 1)};
    }
  return box;
}

// Each rule of the PCL 5 manual's page (docs/pcl-page.md), at 300 dpi:
// the sheet a stream gets and the box its black dots cover on it.
TEST(PclRaster, ThePageIsLaidOutByTheManual) {
  const std::string dot8 = raster_row("\xff");  // 8 dots in a row
  const std::string start = kEsc + "*r1A";
  const std::string mode0 = kEsc + "*r0F";
  // Worked at 300 dpi: registration counts 1/720 inch, so U of -180 moves 75 dots and Z of 36
  // moves 15. On the landscape sheet Z of 140 is 58.3 dots to the left: 60 + 100 - 58.3 gives 102.
  // In landscape mode 3 the first row of dots starts at column 60 + 600 - 1 = 659 and runs
  // downwards, and the second lies at 658, so the box is 658 to 660.
  struct Case {
    const char* rule;
    std::string stream;
    int sheet_width, sheet_height;
    PclBox dots;  // {-1, -1, -1, -1} for none
  } cases[] = {
      // Offset registration along the physical page in every orientation:
      // in landscape, Z moves the page left on the sheet as shown, U down.
      {"portrait registration",
       kEsc + "&l-180u36Z" + kEsc + "*p100X" + start + dot8,
       2550,
       3300,
       {100, 203, 108, 204}},
      {"landscape top registration",
       kEsc + "&l1o0u140Z" + mode0 + kEsc + "*p100X" + start + dot8,
       3300,
       2550,
       {102, 188, 110, 189}},
      {"landscape left registration",
       kEsc + "&l1o-180U" + mode0 + start + dot8,
       3300,
       2550,
       {60, 113, 68, 114}},
      // Presentation mode 3 (the default) runs a landscape raster's rows
      // along the physical page's width: down the sheet as shown, each
      // row left of the one before; mode 0 runs them along the page.
      {"mode 3 in landscape",
       kEsc + "&l1O" + kEsc + "*p600x300Y" + start + dot8 + dot8,
       3300,
       2550,
       {658, 450, 660, 458}},
      {"mode 0 in landscape",
       kEsc + "&l1O" + mode0 + kEsc + "*p600x300Y" + start + dot8 + dot8,
       3300,
       2550,
       {660, 450, 668, 452}},
      {"mode 3 in portrait",
       kEsc + "*r3F" + kEsc + "*p600x300Y" + start + dot8,
       2550,
       3300,
       {675, 450, 683, 451}},
      {"mode 3 then reset",
       kEsc + "&l1O" + mode0 + kEsc + "E" + kEsc + "*t300R" + kEsc + "&l1O" +
           kEsc + "*p600x300Y" + start + dot8,
       3300,
       2550,
       {659, 450, 660, 458}},
      // Paper sizes and the logical page's offsets.
      {"Monarch",
       kEsc + "&l80A" + start + dot8,
       1162,
       2250,
       {75, 188, 83, 189}},
      {"Commercial 10",
       kEsc + "&l81A" + start + dot8,
       1237,
       2850,
       {75, 188, 83, 189}},
      {"DL", kEsc + "&l90A" + start + dot8, 1299, 2598, {71, 188, 79, 189}},
      {"C5", kEsc + "&l91A" + start + dot8, 1913, 2704, {71, 188, 79, 189}},
      {"B5", kEsc + "&l100A" + start + dot8, 2078, 2952, {71, 188, 79, 189}},
      {"ledger", kEsc + "&l6A" + start + dot8, 3300, 5100, {75, 188, 83, 189}},
      {"A3", kEsc + "&l27A" + start + dot8, 3507, 4960, {71, 188, 79, 189}},
      {"A3 landscape",
       kEsc + "&l27a1O" + mode0 + start + dot8,
       4960,
       3507,
       {59, 188, 67, 189}},
      // Clipping at the logical page's right edge (75 + 2400 on letter).
      {"clipped",
       kEsc + "*p2300X" + start + raster_row(std::string(40, '\xff')),
       2550,
       3300,
       {2375, 188, 2475, 189}},
      // The cursor clamped to the logical page, then moved.
      {"clamped across",
       kEsc + "*p3000X" + kEsc + "*p-1000X" + start + dot8,
       2550,
       3300,
       {1475, 188, 1483, 189}},
      {"clamped down",
       kEsc + "*p5000Y" + kEsc + "*p-2000Y" + start + dot8,
       2550,
       3300,
       {75, 1300, 83, 1301}},
      {"clamped left",
       kEsc + "*p-50X" + start + dot8,
       2550,
       3300,
       {75, 188, 83, 189}},
      // The unit of measure, rounded to an allowed one: 75 is 96, 250 is
      // 240.
      {"unit 75",
       kEsc + "&u75D" + kEsc + "*p75Y" + start + dot8,
       2550,
       3300,
       {75, 384, 83, 385}},
      {"unit 250",
       kEsc + "&u250D" + kEsc + "*p250Y" + start + dot8,
       2550,
       3300,
       {75, 463, 83, 464}},
      {"unit 600",
       kEsc + "&u600D" + kEsc + "*p600Y" + start + dot8,
       2550,
       3300,
       {75, 450, 83, 451}},
      // Printable characters take a column of the HMI each, up to the
      // logical page's right edge.
      {"text", "ABCDE" + start + dot8, 2550, 3300, {225, 188, 233, 189}},
      {"text and return",
       "ABCDE\r" + start + dot8,
       2550,
       3300,
       {75, 188, 83, 189}},
      {"text past the edge",
       std::string(90, 'x') + start + dot8,
       2550,
       3300,
       {-1, -1, -1, -1}},
      // A row without a start starts at the left graphics margin.
      {"implicit start",
       kEsc + "*p600x600Y" + dot8,
       2550,
       3300,
       {75, 750, 83, 751}},
      {"implicit start by y offset",
       kEsc + "*p600x600Y" + kEsc + "*b1Y" + dot8,
       2550,
       3300,
       {75, 751, 83, 752}},
      // Orientations 2 and 3: 0 and 1 turned 180 degrees, registration
      // included.
      {"reverse portrait",
       kEsc + "&l2O" + start + dot8,
       2550,
       3300,
       {2467, 3111, 2475, 3112}},
      {"reverse portrait registration",
       kEsc + "&l2o-180u36Z" + kEsc + "*p100X" + start + dot8,
       2550,
       3300,
       {2442, 3096, 2450, 3097}},
      {"reverse landscape",
       kEsc + "&l3O" + mode0 + start + dot8,
       3300,
       2550,
       {3232, 2361, 3240, 2362}},
      {"reverse landscape, mode 3",
       kEsc + "&l3O" + kEsc + "*p600x300Y" + start + dot8 + dot8,
       3300,
       2550,
       {2640, 2092, 2642, 2100}},
  };
  // The clamps show in the second move: 3000 stops at the logical page's width of 2400, then 1000
  // back gives 1400, or 1475 on the sheet. Units are rounded before use: 75 of 1/96 inch are 234.4
  // dots, and with the 150-dot top margin 384. Five characters of 30 dots move a raster to 225,
  // while 90 would need 2700 dots and stop at the edge, where nothing prints. The reversed sheet
  // mirrors both ways: 2550 - 83 = 2467.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The resolution is sent first, so that it holds before any case starts its raster; the form
    // feed at the end hands the page over.
    Render r = render(kEsc + "*t300R" + c.stream + kEsc + "*rB\x0c");
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    const PclPage& page = r.pages[0];
    EXPECT_EQ(page.sheet_width, c.sheet_width);
    EXPECT_EQ(page.sheet_height, c.sheet_height);
    PclBox box = dots_on_sheet(page);
    EXPECT_EQ(box.left, c.dots.left);
    EXPECT_EQ(box.top, c.dots.top);
    EXPECT_EQ(box.right, c.dots.right);
    EXPECT_EQ(box.bottom, c.dots.bottom);
  }
}

// A page size or orientation prints the page in hand; rows past ESC*r#T
// are not printed.
TEST(PclRaster, LayoutCommandsEndThePageAndRasterHeightLimitsRows) {
  const std::string row = raster_row("\xff");
  // The paper size ends the first page, still on letter (2550 / 4, rounded up to 638), and the
  // orientation ends the second on A4 (620). Nothing is printed after the orientation, so there is
  // no third page.
  Render sized = render(row + kEsc + "&l26A" + row + kEsc + "&l1O");
  ASSERT_EQ(sized.pages.size(), 2u);
  EXPECT_EQ(sized.pages[0].sheet_width, 638);
  EXPECT_EQ(sized.pages[1].sheet_width, 620);
  Render limited =
      render(kEsc + "*r2T" + kEsc + "*r1A" + row + row + row + kEsc + "*rB");
  ASSERT_EQ(limited.pages.size(), 1u);
  EXPECT_EQ(limited.pages[0].height, 2);
  // A job-language header before PCL moves nothing.
  Render pjl =
      render(kEsc + "%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\r\n" + row);
  ASSERT_EQ(pjl.pages.size(), 1u);
  // 187.5 / 4 rounds to 47, the first line at 75 dpi. Had the header's two line feeds counted, the
  // row would lie 25 dots lower.
  EXPECT_EQ(pjl.pages[0].top, 47);
}

// The first raster fixes the page's resolution, and later ones are converted to it. Going up, each
// 75-dpi dot becomes a block of 2 by 2, so 0x81 blackens columns 0, 1, 14 and 15 in two rows.
// Going down, 4 by 4 dots share one, which is black if any of them is: A0 in the first row and C1
// in the fourth give columns 0 and 1 of a single row.
TEST(PclRaster, RasterOfAnotherResolutionIsScaledOntoThePage) {
  struct Case {
    std::string stream;
    int resolution;
    std::vector<std::string> rows;  // '1' for black
  } cases[] = {
      {kEsc + "*t150R" + raster_row("\x80") + kEsc + "*rB" + kEsc + "*t75R" +
           raster_row("\x81"),
       150,
       {"1000000000000000", "1100000000000011", "1100000000000011"}},
      {kEsc + "*t75R" + raster_row("\x80") + kEsc + "*rB" + kEsc + "*t300R" +
           raster_row("\xa0") + raster_row("\x00") + raster_row("\x00") +
           raster_row("\xc1"),
       75,
       {"10000000", "11000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    Render r = render(c.stream);
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].resolution, c.resolution);
    Bitmap expected{static_cast<int>(c.rows[0].size()),
                    static_cast<int>(c.rows.size()),
                    {}};
    for (const std::string& row : c.rows)
      for (char d : row) expected.dots.push_back(d == '1');
    EXPECT_EQ(r.pages[0].width, expected.width);
    EXPECT_EQ(r.pages[0].height, expected.height);
    EXPECT_TRUE(same_dots(r.pages[0], expected));
  }
}

TEST(PclRaster, ResolutionTakesTheNextOneUp) {
  // Pairs of the resolution asked for and the one used: 120 goes up to 150, and 1200, above the
  // highest, gets 600.
  const int cases[][2] = {{75, 75},   {100, 100}, {150, 150}, {200, 200},
                          {300, 300}, {600, 600}, {120, 150}, {1200, 600}};
  for (const auto& c : cases) {
    Render r =
        render(kEsc + "*t" + std::to_string(c[0]) + "R" + raster_row("\x01"));
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].resolution, c[1]) << "asked " << c[0];
  }
  // Inside a raster the resolution waits for its end.
  Render r = render(kEsc + "*r1A" + kEsc + "*t300R" + raster_row("\x01"));
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].resolution, 75);
}

TEST(PclRaster, PagesEndWherePrintersEndThem) {
  // Eight black dots, so the height of a page tells how many rows reached it.
  const std::string row = raster_row("\xff");
  const std::string ff = "\x0c";
  const std::string reset = kEsc + "E";
  struct Case {
    std::string stream;
    std::vector<int> heights;  // 0 for a blank page
  } cases[] = {
      {row + row + ff + row, {2, 1}},
      {row + reset + row, {1, 1}},
      {reset + row + row + reset, {2}},
      {row + ff + ff, {1, 0}},
      {ff, {0}},
      {reset + kEsc + "*r1A" + kEsc + "*rB" + reset, {}},
      {"", {}},
  };
  // A form feed hands over a page even when nothing is on it, so two in a row give a blank second
  // page. A reset or the end of the data hands one over only if there is something to print;
  // starting and ending a raster without rows does not count as that.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    Render r = render(c.stream);
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), c.heights.size());
    EXPECT_EQ(r.result.pages, static_cast<int>(c.heights.size()));
    for (size_t i = 0; i < r.pages.size(); ++i) {
      Bitmap expected{8, c.heights[i],
                      std::vector<uint8_t>(8 * c.heights[i], 1)};
      // A blank page still has one row, white, so its height is 1 and not 0.
      EXPECT_EQ(r.pages[i].height, std::max(1, c.heights[i]));
      EXPECT_TRUE(same_dots(r.pages[i], expected)) << "page " << i + 1;
    }
  }
}

TEST(PclRaster, BadInputEndsWithTheRowsSoFar) {
  const std::string row = raster_row("\xff");
  struct Case {
    std::string stream;
    const char* message;
    int rows_kept;  // rows of the one page handed over; 0 for no page
  } cases[] = {
      {row + kEsc + "*b5M" + row, "compression method 5", 1},
      {row + kEsc + "*b10W\x01\x02", "ends inside the 10 data bytes", 1},
      {row + data_command("(s", 'W', "ab").substr(0, 6),
       "ends inside the 2 data bytes", 1},
      {row + kEsc + "*b", "ends inside an escape sequence", 1},
      {row + kEsc, "ends inside an escape sequence", 1},
      {kEsc + "*r40000S" + row, "limit", 0},
      {kEsc + "*b1M" + raster_row(std::string(40, '\xff')), "wider", 0},
      {row + kEsc + "&a+99999999H" + kEsc + "*r1A" +
           raster_row(std::string(4096, '\xff')),
       "page limit", 1},
      {row + kEsc + "*b32767Y" + kEsc + "*b32767Y" + row, "page limit", 1},
  };
  // In the third case the cut leaves one of the two announced data bytes. In the "wider" case 40
  // bytes of FF are 20 pairs of 256 repeats each, 5120 bytes or 40960 dots from a short row. Rows
  // finished before the error are still handed over; a case that fails on its first row gives no
  // page.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    Render r = render(c.stream);
    EXPECT_NE(r.result.error.find(c.message), std::string::npos)
        << r.result.error;
    // The message has to start with the place in the stream where reading stopped.
    EXPECT_EQ(r.result.error.rfind("byte ", 0), 0u) << r.result.error;
    ASSERT_EQ(r.pages.size(), c.rows_kept > 0 ? 1u : 0u);
    if (c.rows_kept > 0) {
      EXPECT_EQ(r.pages[0].height, c.rows_kept);
    }
  }
}

TEST(PclRaster, CutAnywhereGivesThePagesBeforeTheCut) {
  // Eight rows take each of the four methods twice, with a form feed after the fourth, so cuts
  // fall in two pages and in every kind of row data.
  Bitmap b = test_bitmap(90, 8);
  // Whole commands, so that the clean cuts are known.
  std::vector<std::string> pieces = {kEsc + "E", kEsc + "*t150R",
                                     kEsc + "*r1A"};
  std::string seed;
  for (int y = 0; y < b.height; ++y) {
    std::string row = packed_row(b, y);
    // A small m keeps the sequence open, and the row command that follows loses its first three
    // characters, ESC*b, so method and row become one command that is whole only at its last data
    // byte.
    pieces.push_back(kEsc + "*b" + std::to_string(y % 4) + "m");
    pieces.back() += raster_row(y % 4 == 0   ? row
                                : y % 4 == 1 ? encode_runs(row)
                                : y % 4 == 2 ? encode_packbits(row)
                                             : encode_delta(row, seed))
                         .substr(3);
    seed = row;
    if (y == 3) pieces.push_back("\x0c");
  }
  pieces.push_back(kEsc + "*rB");
  pieces.push_back(kEsc + "E");
  std::string stream;
  // Offsets at which no command is left unfinished. An empty stream is one of them, hence the 0.
  std::vector<size_t> clean_cuts = {0};
  for (const std::string& p : pieces) {
    stream += p;
    clean_cuts.push_back(stream.size());
  }
  size_t clean = 0;
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    // Moves on to the last clean offset at or before the cut. Cuts only grow, so the index never
    // has to go back.
    while (clean + 1 < clean_cuts.size() && clean_cuts[clean + 1] <= cut)
      ++clean;
    Render r = render(stream.substr(0, cut));
    // A command that is cut short must add nothing to the page: the dots are those of the stream
    // up to the last whole command.
    Render expected = render(stream.substr(0, clean_cuts[clean]));
    // An error is wanted exactly when the cut falls inside a command; a cut between two commands
    // is a normal end.
    ASSERT_EQ(r.result.error.empty(), cut == clean_cuts[clean])
        << "cut at " << cut << ": " << r.result.error;
    ASSERT_EQ(r.pages.size(), expected.pages.size()) << "cut at " << cut;
    for (size_t i = 0; i < r.pages.size(); ++i)
      ASSERT_TRUE(same_dots(r.pages[i], bitmap_of(expected.pages[i])))
          << "cut at " << cut << ", page " << i + 1;
  }
}

TEST(PclRaster, AStreamReadInPiecesGivesWhatTheWholeGives) {
  // All four methods and two pages, then a cut inside a row's data.
  Bitmap b = test_bitmap(700, 12);
  std::string stream;
  for (int method = 0; method < 4; ++method) stream += raster_stream(b, method);
  // The right side is built before it is appended, so the second copy holds just the first four
  // rasters. The form feed between the copies makes two pages, and the last row announces 90 bytes
  // but has 40, which gives an error to compare as well.
  stream += "\x0c" + stream + kEsc + "*b90W" + std::string(40, '\x5a');
  Render whole = render(stream);
  ASSERT_EQ(whole.pages.size(), 2u);
  ASSERT_FALSE(whole.result.error.empty());
  // One byte at a time splits every sequence and every row at each place it can be split; 64 and
  // 4096 put many commands into one piece.
  for (size_t size : {1, 2, 3, 7, 64, 4096}) {
    size_t at = 0;
    Render pieces;
    pieces.result = render_pcl(
        [&](uint8_t* buffer, size_t room) {
          // No more than the buffer's room, the piece size and what is left. At the end of the
          // stream this is 0, which tells the reader that the input is over.
          size_t n = std::min({room, size, stream.size() - at});
          std::copy(stream.begin() + at, stream.begin() + at + n, buffer);
          at += n;
          return n;
        },
        [&](const PclPage& page) {
          pieces.pages.push_back(page);
          return true;
        });
    // The message carries a byte position, so it matches only if positions count from the start of
    // the stream and not of the current piece.
    EXPECT_EQ(pieces.result.error, whole.result.error) << size;
    ASSERT_EQ(pieces.pages.size(), whole.pages.size()) << size;
    for (size_t i = 0; i < whole.pages.size(); ++i)
      EXPECT_TRUE(pieces.pages[i].rows == whole.pages[i].rows)
          << size << ", page " << i + 1;
  }
}

TEST(PclRaster, GarbageGivesWellFormedPages) {
  // Bytes drawn mostly from PCL's own alphabet, so that sequences form.
  const std::string alphabet =
      "\x1b\x1b\x1b*b*r&p(s)0123456789-+.WMYVASRBCEXmwy\x0c\xff\x80";
  // Set once for all 200 runs, so each run goes on with new bytes and the whole sequence is still
  // the same every time.
  uint32_t random = 1;
  for (int run = 0; run < 200; ++run) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) {
      random = random * 1103515245 + 12345;
      // The low bits of such a generator repeat after a short cycle, so the lowest eight are
      // dropped.
      uint32_t pick = random >> 8;
      // One byte in four is any value, the others come from the alphabet, where the escape stands
      // three times to come up more often.
      bytes += pick % 4 == 0 ? static_cast<char>(pick >> 8)
                             : alphabet[(pick >> 8) % alphabet.size()];
    }
    Render r = render(bytes);
    EXPECT_EQ(r.result.pages, static_cast<int>(r.pages.size()));
    for (const PclPage& page : r.pages) {
      ASSERT_GE(page.width, 1);
      ASSERT_GE(page.height, 1);
      ASSERT_LE(page.width, kPclMaxDots);
      ASSERT_LE(page.height, kPclMaxDots);
      // The buffer must match the page's size exactly, as readers such as dot compute their index
      // from width and height alone.
      ASSERT_EQ(page.rows.size(),
                static_cast<size_t>((page.width + 7) / 8) * page.height);
    }
  }
}

// P4 rows are packed as packed_row does it, high bit leftmost, 1 for black and padded to whole
// bytes, so they can follow the header unchanged.
std::string pbm_file(const Bitmap& b) {
  std::string out =
      "P4\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n";
  for (int y = 0; y < b.height; ++y) out += packed_row(b, y);
  return out;
}

TEST(PclRaster, RendersWhatPbmtoljWasGiven) {
  const std::string tool = "/usr/bin/pbmtolj";
  struct stat info;
  // A missing tool fails the test instead of skipping it.
  ASSERT_EQ(stat(tool.c_str(), &info), 0) << "needs netpbm's pbmtolj";
  // 2411 is no multiple of 8: rows take 302 bytes, and the last holds 3 dots and 5 spare bits.
  Bitmap b = test_bitmap(2411, 48);
  const std::vector<std::string> modes[] = {{},
                                            {"-packbits"},
                                            {"-delta"},
                                            {"-compress"},
                                            {"-compress", "-resolution", "300"},
                                            {"-float", "-resolution", "150"}};
  for (const std::vector<std::string>& options : modes) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::vector<std::string> args = {tool};
    args.insert(args.end(), options.begin(), options.end());
    RunResult encoded = run_program(args, pbm_file(b));
    ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
    Render r = render(encoded.out);
    ASSERT_TRUE(r.result.ok()) << r.result.error;
    ASSERT_EQ(r.pages.size(), 1u);
    // Only option lists of three words name a resolution, as their last word; the others are
    // expected at 75.
    int resolution = options.size() == 3 ? std::stoi(options[2]) : 75;
    EXPECT_EQ(r.pages[0].resolution, resolution);
    // The size is not checked on its own, so white that the encoder adds or leaves out around the
    // picture is accepted, but each black dot must be in its place.
    EXPECT_TRUE(same_dots(r.pages[0], b));
  }
}

}  // namespace
