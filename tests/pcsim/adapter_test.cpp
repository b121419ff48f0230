// pcsim's adapter commands through the real binary: video memory saved and
// loaded as raw bytes per segment and plane, refused at the wrong size or
// where the mode has no such memory, and the map mask and Read Map Select
// shown and set.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

// A given seed yields the same mt19937 sequence on every platform, so a failing case repeats with
// the same bytes. The low eight bits of each draw are kept, so zero and 0xFF can turn up like any
// other value.
std::string random_bytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = char(random() & 0xFF);
  return bytes;
}

TEST(Memory, EachSegmentAndPlaneRoundTripsOnItsOwn) {
  TestMachine m;
  struct Case {
    const char* mode;
    const char* area;
    size_t size;
  };
  // Besides the mode, the rows vary the spelling of an area: lower case, a trailing h, and A000
  // with or without :0 for the one memory of mode 19. Each size is that of the whole area, since a
  // load of any other size is refused.
  const Case cases[] = {
      {"3", "B800", 0x8000},     {"7", "B000", 0x8000},
      {"4", "b800h", 0x8000},    {"19", "A000", 0x10000},
      {"19", "A000:0", 0x10000},
  };
  const std::string in = m.work_dir.path + "/in.bin";
  const std::string out = m.work_dir.path + "/out.bin";
  // A new seed for each row keeps bytes left in the machine or in out.bin by an earlier row from
  // passing as this row's, which matters most for the two rows of mode 19.
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + ", " + c.area);
    m.pcsim({"mode", c.mode});
    std::string bytes = random_bytes(c.size, seed++);
    write_file(in, bytes);
    m.pcsim({"memory", "load", c.area, in});
    m.pcsim({"memory", "save", c.area, out});
    EXPECT_EQ(read_file(out), bytes);
  }
  // The four planes of mode 18 each keep their own bytes, whatever the
  // registers a program left, and the registers stay as they were.
  m.pcsim({"mode", "18"});
  // A mask of 0x6 lets a program's writes reach planes 1 and 2 only, and read map 1 makes its
  // reads come from plane 1. Loads or saves that went through these registers would fail for the
  // other planes.
  m.pcsim({"adapter", "map-mask", "0x6"});
  m.pcsim({"adapter", "read-map", "1"});
  std::vector<std::string> planes;
  // All four planes are loaded before the first is saved, so a load that spilled into another
  // plane shows in the comparison below.
  for (int plane = 0; plane < 4; ++plane) {
    planes.push_back(random_bytes(0x10000, 100 + plane));
    write_file(in, planes.back());
    m.pcsim({"memory", "load", "A000:" + std::to_string(plane), in});
  }
  for (int plane = 0; plane < 4; ++plane) {
    m.pcsim({"memory", "save", "A000:" + std::to_string(plane), out});
    EXPECT_EQ(read_file(out), planes[plane]) << "plane " << plane;
  }
  EXPECT_EQ(m.pcsim({"adapter"}).out,
            "map mask: 0x6 (planes 1 2)\nread map: 1\n");
  // What a program sees of them: pixel values from all four planes.
  std::vector<uint8_t> pixels = m.pixels();
  // Plane n supplies bit n of a pixel, and bit 7 of a byte is its leftmost pixel. With top bits 1,
  // 0, 1, 0 in planes 0 to 3, the first pixel is 1 + 4 = 5.
  uint8_t first = 0;
  for (int plane = 0; plane < 4; ++plane)
    first |= uint8_t(((uint8_t(planes[plane][0]) >> 7) & 1) << plane);
  EXPECT_EQ(pixels.at(0), first);
}

TEST(Memory, RefusesAWrongSizeAndMemoryTheModeHasNot) {
  TestMachine m;
  const std::string file = m.work_dir.path + "/memory.bin";
  struct Case {
    const char* mode;
    std::vector<std::string> args;
    size_t file_size;
    // 1 where the command is well formed but the file's size or the current mode rules it out, 2
    // where the area's name or the words themselves are not accepted.
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {"3",
       {"load", "B800", file},
       0x7FFF,
       1,
       "is 32767 bytes; B800h holds 32768"},
      {"3",
       {"load", "B800", file},
       0x8001,
       1,
       "is 32769 bytes; B800h holds 32768"},
      {"18", {"load", "A000:3", file}, 0x8000, 1, "A000h plane 3 holds 65536"},
      {"3", {"save", "B000", file}, 0, 1, "B000h holds no memory in mode 3"},
      {"7", {"save", "B800", file}, 0, 1, "B800h holds no memory in mode 7"},
      {"18", {"save", "A000", file}, 0, 1, "name one, A000:0 to A000:3"},
      {"19", {"save", "A000:1", file}, 0, 1, "one linear memory in mode 19"},
      {"3", {"save", "C000", file}, 0, 2, "no video memory \"C000\""},
      {"3", {"save", "B800:1", file}, 0, 2, "no video memory \"B800:1\""},
      {"3", {"save", "A000:4", file}, 0, 2, "no video memory \"A000:4\""},
      {"3", {"copy", "B800", file}, 0, 2, "save or load"},
      {"3", {"save", "B800"}, 0, 2, "save or load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + ": " + c.args[0] + " " +
                 c.args[1]);
    m.pcsim({"mode", c.mode});
    write_file(file, std::string(c.file_size, '\x55'));
    // Read after the mode is set, so the comparison at the end covers the refused command alone.
    const std::string before = read_file(m.machine_dir.path + "/state");
    std::vector<std::string> args = {"pcsim", "memory"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = m.run(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The first newline must also be the last character, which means exactly one line. Empty
    // output would make both sides npos, so it is the message check above that rules out silence.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(read_file(m.machine_dir.path + "/state"), before);
  }
}

TEST(Adapter, ShowsAndSetsTheMapMaskAndReadMap) {
  TestMachine m;
  m.pcsim({"mode", "16"});
  EXPECT_EQ(m.pcsim({"adapter"}).out,
            "map mask: 0xF (planes 0 1 2 3)\nread map: 0\n");
  m.pcsim({"adapter", "map-mask", "0"});
  m.pcsim({"adapter", "read-map", "3"});
  EXPECT_EQ(m.pcsim({"adapter"}).out, "map mask: 0x0 (none)\nread map: 3\n");
  // 9 is 1 + 8, hence planes 0 and 3. The read map must still be 3, as setting one register leaves
  // the other alone.
  m.pcsim({"adapter", "map-mask", "9"});
  EXPECT_EQ(m.pcsim({"adapter"}).out,
            "map mask: 0x9 (planes 0 3)\nread map: 3\n");
  // 16 is one past the largest four-bit mask and 4 is one past the last plane. The rest are a
  // missing value, a value too many and an unknown name.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"map-mask", "16"},
                                             {"read-map", "4"},
                                             {"read-map"},
                                             {"map-mask", "1", "2"},
                                             {"plane", "1"}}) {
    std::vector<std::string> full = {"pcsim", "adapter"};
    full.insert(full.end(), args.begin(), args.end());
    RunResult r = m.run(full);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  EXPECT_EQ(m.pcsim({"adapter"}).out,
            "map mask: 0x9 (planes 0 3)\nread map: 3\n");
  // A mode set puts both back, as the BIOS does.
  m.pcsim({"mode", "18"});
  EXPECT_EQ(m.pcsim({"adapter"}).out,
            "map mask: 0xF (planes 0 1 2 3)\nread map: 0\n");
}

}  // namespace
