// pcsim palette on a real machine directory: palettes loaded from each kind
// of file, entries set, reset and mode sets, as `pcsim palette`,
// screenshots and `pcsim show` see them across runs; and what it refuses.
#include <gtest/gtest.h>
#include <png.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/support/pcx_writer.h"
#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"

namespace {

// The colour of pixel (0, 0) of a PNG in colour (RGB or indexed), as
// 0xRRGGBB; -1 when the file is no such PNG.
long first_pixel(const std::string& path) {
  PngPicture picture;
  // Minus one lies outside 0x000000 to 0xFFFFFF, so a failed read cannot pass for a colour in the
  // callers' comparisons.
  if (!read_png(path, &picture) || picture.channels != 3) return -1;
  return long(picture.at(0, 0, 0)) << 16 | picture.at(0, 0, 1) << 8 |
         picture.at(0, 0, 2);
}

// A PCX header of `bits` per pixel in one plane, with header colour 5 set.
std::string header_with_colour_5(int bits) {
  PcxFields h;
  h.bits_per_pixel = uint8_t(bits);
  h.colours[5][0] = 0xFF;  // colour 5: FF 80 00
  h.colours[5][1] = 0x80;
  return pcx_text(pcx_header(h));
}

// The line of `pcsim palette` that begins with `start`.
std::string line_of(const std::string& shown, const std::string& start) {
  // The newline in front ties the match to the beginning of a line, which also means the very
  // first line of the output is not found. A missing line gives an empty string, and that fails
  // the callers' comparisons.
  size_t at = shown.find("\n" + start);
  if (at == std::string::npos) return "";
  size_t end = shown.find('\n', at + 1);
  return shown.substr(at + 1, end - at - 1);
}

TEST(PaletteCommand, LoadsEachKindOfFile) {
  // One marker byte, then 256 colours of three bytes each, so entry 200 starts at offset 1 + 200 *
  // 3 = 601.
  std::string palette_end = "\x0C" + std::string(768, '\0');
  palette_end[1 + 200 * 3] = 0x10;
  palette_end[1 + 200 * 3 + 1] = 0x20;
  palette_end[1 + 200 * 3 + 2] = 0x30;
  const struct {
    const char* name;
    int mode;
    std::string file;
    // The expected levels are the file's 8-bit values without their low two bits, and the hex
    // colour is level * 255 / 63, rounded. So 0xC0 is 192, level 48, shown as 194 or C2; an 8 of
    // maxval 15 is 136, level 34, shown as 8A.
    std::vector<std::string> lines;
  } cases[] = {
      {"PCX, 256 colours at its end",
       19,
       header_with_colour_5(8) + "\x01" + palette_end,
       {"dac 200:  4  8 12 #102031"}},
      {"PCX, 16 colours in its header",
       13,
       header_with_colour_5(4) + "\x01",
       {"register  5: dac  5", "dac   5: 63 32  0 #FF8200"}},
      {"PPM, raw",
       4,
       std::string("P6\n2 1\n255\n\0\0\0\x40\x80\xC0", 17),
       {"register  1: dac  1", "dac   1: 16 32 48 #4182C2"}},
      {"PPM, plain, maxval 15",
       16,
       "P3\n# two\n2 1\n15\n0 0 0  15 8 0\n",
       {"dac   1: 63 34  0 #FF8A00"}},
      {"GIMP palette, Tandy mode",
       9,
       "GIMP Palette\nName: two\nColumns: 2\n#\n  0   0   0\tblack\n"
       "250  80  80\tlight red\n",
       {"register  1: colour 12 #FF5555"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    // The mode must come before the load, because setting a mode brings back its default palette.
    // In mode 9 the file's 250 80 80 ends as colour 12, FF5555, and not as a dac entry.
    m.pcsim({"mode", std::to_string(c.mode)});
    write_file(m.work_dir.path + "/palette", c.file);
    m.pcsim({"palette", "load", m.work_dir.path + "/palette"});
    std::string shown = m.pcsim({"palette"}).out;
    // Twelve characters cover "register  5:" whole, but in a dac line they reach past the first
    // level ("dac 200:  4 "). A wrong first level therefore shows up as an empty line.
    for (const std::string& line : c.lines)
      EXPECT_EQ(line_of(shown, line.substr(0, 12)), line)
          << shown.substr(0, 200);
  }
}

TEST(PaletteCommand, WhatIsSetShowsEverywhereUntilAResetOrModeSet) {
  TestMachine m;
  std::string png = m.work_dir.path + "/screen.png";
  m.pcsim({"mode", "4"});
  const std::string defaults = m.pcsim({"palette"}).out;
  EXPECT_EQ(line_of(defaults, "register  2"), "register  2: dac 21");
  // Every dot has colour 2, so pixel (0, 0) of the screenshot shows what register 2 leads to.
  m.draw(std::vector<uint8_t>(320 * 200, 2), 320, 200);
  m.pcsim({"screenshot", png});
  EXPECT_EQ(first_pixel(png), 0xFF55FF);

  // By default register 2 leads to dac 21. Setting entry 2 must change both the register, which
  // now leads to dac 2, and that dac entry: 0x80 is level 32, shown as 0x82.
  m.pcsim({"palette", "set", "2", "255", "0", "0x80"});
  const std::string set = m.pcsim({"palette"}).out;
  EXPECT_EQ(line_of(set, "register  2"), "register  2: dac  2");
  EXPECT_EQ(line_of(set, "dac   2"), "dac   2: 63  0 32 #FF0082");
  m.pcsim({"screenshot", png});
  EXPECT_EQ(first_pixel(png), 0xFF0082);
  // The environment names the same machine directory, so this separate run sees the palette set
  // above; 130 in the escape sequence is 0x82.
  RunResult show = run_program(
      {"pcsim", "show"}, "",
      {"PCSIM_MACHINE=" + m.machine_dir.path, "COLUMNS=20", "LINES=6"});
  EXPECT_NE(show.out.find("\x1b[38;2;255;0;130m"), std::string::npos)
      << show.out;
  EXPECT_EQ(m.pcsim({"palette"}).out, set) << "a run that reads keeps it";

  m.pcsim({"palette", "reset"});
  EXPECT_EQ(m.pcsim({"palette"}).out, defaults);
  m.pcsim({"palette", "set", "2", "1", "2", "3"});
  // Setting the mode already in use has to drop the changed entry too.
  m.pcsim({"mode", "4"});
  EXPECT_EQ(m.pcsim({"palette"}).out, defaults);
}

TEST(PaletteCommand, RefusesInOneLine) {
  TestMachine m;
  m.pcsim({"mode", "9"});
  const std::string before = m.pcsim({"palette"}).out;
  const std::string dir = m.work_dir.path;
  const struct {
    const char* name;
    std::string file;  // written to dir/bad when not empty
    std::vector<std::string> args;
    // 2 when the arguments are wrong in themselves, such as an index or channel of 256; 1 when
    // they can be read but the file or the current mode rules them out, such as entry 16 in mode
    // 9.
    int exit_code;
  } cases[] = {
      {"no such file", "", {"load", dir + "/none"}, 1},
      {"not a palette", "hello\n", {"load", dir + "/bad"}, 1},
      {"8-bit PCX without its end",
       header_with_colour_5(8) + "\x01",
       {"load", dir + "/bad"},
       1},
      {"PCX of black colours",
       pcx_text(pcx_header(PcxFields{.bits_per_pixel = 4})) + "\x01",
       {"load", dir + "/bad"},
       1},
      {"PPM of 257 colours",
       "P6\n257 1\n255\n" + std::string(257 * 3, 'x'),
       {"load", dir + "/bad"},
       1},
      {"PPM cut short", "P6\n4 1\n255\nabc", {"load", dir + "/bad"}, 1},
      // 2^62 + 1 by 4 is 4 in 64 bits: the sides are checked first.
      {"PPM whose size overflows",
       "P3 4611686018427387905 4\n255\n0 0 0 1 1 1 2 2 2 3 3 3\n",
       {"load", dir + "/bad"},
       1},
      {"GIMP colour above 255",
       "GIMP Palette\n0 0 256\n",
       {"load", dir + "/bad"},
       1},
      {"Tandy entry 16", "", {"set", "16", "0", "0", "0"}, 1},
      {"index 256", "", {"set", "256", "0", "0", "0"}, 2},
      {"channel 256", "", {"set", "1", "0", "256", "0"}, 2},
      {"set without a colour", "", {"set", "1", "0", "0"}, 2},
      {"unknown action", "", {"paint"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases without a file leave the previous one in place, which does no harm as none of them
    // loads it.
    if (!c.file.empty()) write_file(dir + "/bad", c.file);
    std::vector<std::string> args = {"pcsim", "palette"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = m.run(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err.rfind("pcsim palette: ", 0), 0u) << r.err;
    // The first newline must be the last character. An empty text would pass here, as both sides
    // wrap to the same value, so the check of the prefix above is needed as well.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  EXPECT_EQ(m.pcsim({"palette"}).out, before);
}

}  // namespace

namespace {

// tests/golden/state-v2 holds a machine in mode 18.
TEST(PaletteCommand, AStateFileFromBeforeThePalettesLoadsWithItsModesDefaults) {
  TestMachine m;
  m.pcsim({"mode", "18"});
  const std::string defaults = m.pcsim({"palette"}).out;
  // Entry 1 is changed first, so that the defaults seen below can only come from loading the old
  // state and not from what was there before.
  m.pcsim({"palette", "set", "1", "9", "9", "9"});
  std::string state = m.machine_dir.path + "/state";
  const std::string old =
      read_file(std::string(SOURCE_DIR) + "/tests/golden/state-v2");
  write_file(state, old);
  EXPECT_EQ(m.pcsim({"palette"}).out, defaults);
  EXPECT_EQ(m.pcsim({"mode"}).out, "18\n");

  std::string damaged = old;
  // One flipped bit in the middle must be caught by the checksum instead of loading as a slightly
  // different machine.
  damaged[old.size() / 2] ^= 0x01;
  write_file(state, damaged);
  RunResult r = m.run({"pcsim", "palette"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("checksum"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace
