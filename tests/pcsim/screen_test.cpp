// pcsim's screen commands on a real machine directory: pixel values in and
// out of every graphics mode, mode set clearing, refused pictures, cursor,
// page and shape, and screenshots.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"

namespace {

// One machine goes through the modes in turn, so each mode set also meets the picture or the mode
// left by the one before.
TEST(Screen, EveryModeGivesBackWhatWasDrawnAndModeSetClears) {
  TestMachine m;
  for (const GraphicsMode& g : kGraphicsModes) {
    SCOPED_TRACE("mode " + std::to_string(g.mode));
    m.pcsim({"mode", std::to_string(g.mode)});
    EXPECT_EQ(m.pcsim({"mode"}).out, std::to_string(g.mode) + "\n");
    std::vector<uint8_t> values = test_pattern(g);
    m.draw(values, g.width, g.height);
    int width = 0, height = 0;
    EXPECT_EQ(m.pixels(&width, &height), values);
    EXPECT_EQ(width, g.width);
    EXPECT_EQ(height, g.height);
    // Sets the mode already in force: that must clear the screen too, and the picture just drawn
    // makes the zeros below mean something.
    m.pcsim({"mode", std::to_string(g.mode)});
    EXPECT_EQ(m.pixels(), std::vector<uint8_t>(values.size(), 0));
  }
}

TEST(Screen, DrawRefusesAPictureThatDoesNotFit) {
  TestMachine m;
  m.pcsim({"mode", "4"});
  // The first entry has to be mode 4's, as the cases below are built for 320 × 200.
  const GraphicsMode& g = kGraphicsModes[0];
  std::vector<uint8_t> values = test_pattern(g);
  // A good picture goes in first, so that the last check can tell a refused picture that still
  // changed some pixels.
  m.draw(values, g.width, g.height);
  std::vector<uint8_t> too_bright = values;
  // Mode 4 holds values 0 to 3, so 4 is the smallest that must be refused; it sits alone at row 2,
  // column 137 (2 × 320 + 137 = 777).
  too_bright[777] = 4;
  struct Case {
    const char* name;
    std::string file;
  };
  // Each file is wrong in one way only. The 16-bit one has its full two bytes for each pixel, so
  // it cannot be refused for its length.
  const Case cases[] = {
      {"too narrow", make_pgm(std::vector<uint8_t>(319 * 200), 319, 200)},
      {"too high", make_pgm(std::vector<uint8_t>(320 * 201), 320, 201)},
      {"value above the mode's", make_pgm(too_bright, 320, 200)},
      {"short data", make_pgm(values, 320, 200).substr(0, 1000)},
      {"not a PGM", "P2\n320 200\n255\n0 0 0\n"},
      {"16-bit PGM", "P5\n320 200\n65535\n" + std::string(320 * 200 * 2, '\0')},
  };
  std::string file = m.work_dir.path + "/bad.pgm";
  for (const Case& c : cases) {
    write_file(file, c.file);
    RunResult r = m.run({"pcsim", "draw", file});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find("pcsim draw: "), std::string::npos)
        << c.name << ": " << r.err;
    // The first line end is also the last byte: the message is one line. Empty output would pass
    // here, as both sides are then npos, but not the check above.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
  }
  EXPECT_EQ(m.pixels(), values);
}

TEST(Screen, TextModesHaveNoPixels) {
  TestMachine m;
  std::string file = m.work_dir.path + "/screen.pgm";
  // A well-formed picture, so that draw has only the mode to complain about.
  write_file(file, make_pgm(std::vector<uint8_t>(640 * 200), 640, 200));
  for (const char* mode : {"0", "1", "2", "3", "7"}) {
    m.pcsim({"mode", mode});
    for (const char* command : {"pixels", "draw"}) {
      RunResult r = m.run({"pcsim", command, file});
      EXPECT_EQ(r.exit_code, 1) << command << " in mode " << mode;
      EXPECT_NE(r.err.find("text mode"), std::string::npos) << r.err;
    }
  }
}

TEST(Screen, CursorPageAndShapeAreKeptBetweenRuns) {
  TestMachine m;
  m.pcsim({"mode", "3"});
  struct Case {
    std::vector<std::string> set;
    std::vector<std::string> show;
    std::string shown;
  };
  // The order matters: 12 30 is set before the change to page 2 and 24 79 after it, which gives
  // the two pages different cursors.
  const Case cases[] = {
      {{"cursor", "12", "30"}, {"cursor"}, "12 30\n"},
      {{"cursor-shape", "0", "13"}, {"cursor-shape"}, "0 13\n"},
      {{"page", "2"}, {"page"}, "2\n"},
      {{"cursor", "24", "79"}, {"cursor"}, "24 79\n"},
  };
  for (const Case& c : cases) {
    m.pcsim(c.set);
    EXPECT_EQ(m.pcsim(c.show).out, c.shown) << c.set[0];
  }
  // The cursor of page 2 was set last; page 0 kept its own.
  m.pcsim({"page", "0"});
  EXPECT_EQ(m.pcsim({"cursor"}).out, "12 30\n");
  // Page 0 is current again, so status has to show its cursor and not the 24 79 of page 2.
  std::string status = m.pcsim({"status"}).out;
  EXPECT_NE(status.find("cursor: 12 30\n"), std::string::npos) << status;
  EXPECT_NE(status.find("cursor shape: 0 13\n"), std::string::npos) << status;
}

// Needs four bytes from `at` on. The casts to uint8_t keep a byte of 0x80 or more from being
// sign-extended over the higher ones: 00 00 02 80 gives 2 × 256 + 128 = 640.
uint32_t big_endian(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 |
         uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

TEST(Screen, ScreenshotIsAPngOfTheScreen) {
  TestMachine m;
  struct Case {
    const char* mode;
    uint32_t width, height;
  };
  // Text modes are drawn with 8-pixel-wide cells of the mode's height.
  const Case cases[] = {{"4", 320, 200}, {"18", 640, 480}, {"3", 640, 400}};
  // Mode 3 has 80 × 25 cells of 16 lines, hence 80 × 8 = 640 by 25 × 16 = 400.
  for (const Case& c : cases) {
    m.pcsim({"mode", c.mode});
    std::string file = m.work_dir.path + "/shot.png";
    m.pcsim({"screenshot", file});
    std::string png = read_file(file);
    // A PNG has its width at byte 16 and its height at byte 20, after the 8-byte signature and the
    // header chunk's length and type; a shorter file would be read past its end.
    ASSERT_GT(png.size(), 24u) << c.mode;
    EXPECT_EQ(png.substr(1, 3), "PNG") << c.mode;
    EXPECT_EQ(big_endian(png, 16), c.width) << c.mode;
    EXPECT_EQ(big_endian(png, 20), c.height) << c.mode;
  }
}

// Mode 7 underlines an attribute whose low three bits are 001 on the last
// of the cell's 16 lines, as a VGA does, and nowhere else; blanks show it
// alone.
TEST(Screen, MonochromeUnderlineIsOnTheCellsLastLine) {
  TestMachine m;
  m.pcsim({"mode", "7"});
  // 0x01 and 0x09 end in 001 and are underlined, the second with the intensity bit set; 0x07 and
  // 0x70 are not.
  const uint8_t attributes[] = {0x01, 0x07, 0x09, 0x70};
  std::string memory(0x8000, '\0');
  for (size_t i = 0; i < std::size(attributes); ++i) {
    // A cell is two bytes, the character and then its attribute; blanks leave the underline as the
    // only thing drawn.
    memory[i * 2] = ' ';
    memory[i * 2 + 1] = char(attributes[i]);
  }
  std::string cells = m.work_dir.path + "/cells.bin";
  write_file(cells, memory);
  m.pcsim({"memory", "load", "B000", cells});
  std::string file = m.work_dir.path + "/shot.png";
  m.pcsim({"screenshot", file});
  PngPicture shot;
  ASSERT_TRUE(read_png(file, &shot));
  ASSERT_EQ(shot.height, 400);
  for (size_t i = 0; i < std::size(attributes); ++i) {
    // The cell's own top line serves as background, so the reversed 0x70 is not taken for lit.
    // Column 4 is inside the 8-pixel cell.
    uint8_t background = shot.at(int(i) * 8 + 4, 0);
    for (int line = 0; line < 16; ++line) {
      bool lit = shot.at(int(i) * 8 + 4, line) != background;
      EXPECT_EQ(lit, line == 15 && (attributes[i] & 7) == 1)
          << "attribute " << std::hex << int(attributes[i]) << std::dec
          << ", line " << line;
    }
  }
}

}  // namespace
