// The virtual adapter: each graphics mode's memory layout, mode set
// clearing, the planar path through map mask and Read Map Select, the
// addresses that hold no memory, and block reads and writes against byte
// reads and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host/video/screen_image.h"
#include "platform/video_adapter.h"
#include "tests/support/memory_machine.h"

namespace {

// One pixel position per mode, worked out by hand. In mode 4, pixel (319, 1) is on an odd row, so
// in the bank at 0x2000; four pixels share a byte, so it is in byte 319 / 4 = 79, and as the last
// of its four it has shift 0. A planar mode keeps one bit of the pixel in each of four planes, all
// at the same offset.
struct ModeCase {
  uint8_t mode;
  int width, height;
  uint8_t max_value;
  uint16_t segment;
  bool planar;
  // Where pixel (x, y) lives: byte offset and the shift of its bits.
  int x, y;
  uint16_t offset;
  int shift;
};

// The last pixel column of a row in each bank, to catch stride, bank and
// packing faults together.
// clang-format off
const ModeCase kModes[] = {
    {.mode = 4, .width = 320, .height = 200, .max_value = 3,
     .segment = 0xB800, .planar = false,
     .x = 319, .y = 1, .offset = 0x2000 + 79, .shift = 0},
    {.mode = 5, .width = 320, .height = 200, .max_value = 3,
     .segment = 0xB800, .planar = false,
     .x = 1, .y = 2, .offset = 0x0050, .shift = 4},
    {.mode = 6, .width = 640, .height = 200, .max_value = 1,
     .segment = 0xB800, .planar = false,
     .x = 638, .y = 3, .offset = 0x2000 + 80 + 79, .shift = 1},
    {.mode = 9, .width = 320, .height = 200, .max_value = 15,
     .segment = 0xB800, .planar = false,
     .x = 2, .y = 3, .offset = 0x6000 + 1, .shift = 4},
    {.mode = 10, .width = 640, .height = 200, .max_value = 3,
     .segment = 0xB800, .planar = false,
     .x = 5, .y = 6, .offset = 0x4000 + 160 + 1, .shift = 4},
    {.mode = 13, .width = 320, .height = 200, .max_value = 15,
     .segment = 0xA000, .planar = true,
     .x = 9, .y = 2, .offset = 80 + 1, .shift = 6},
    {.mode = 14, .width = 640, .height = 200, .max_value = 15,
     .segment = 0xA000, .planar = false,
     .x = 3, .y = 199, .offset = 0x8000 + 99 * 320 + 1, .shift = 0},
    {.mode = 16, .width = 640, .height = 350, .max_value = 15,
     .segment = 0xA000, .planar = true,
     .x = 639, .y = 349, .offset = 349 * 80 + 79, .shift = 0},
    {.mode = 17, .width = 640, .height = 480, .max_value = 1,
     .segment = 0xA000, .planar = false,
     .x = 7, .y = 479, .offset = 479 * 80, .shift = 0},
    {.mode = 18, .width = 640, .height = 480, .max_value = 15,
     .segment = 0xA000, .planar = true,
     .x = 15, .y = 1, .offset = 80 + 1, .shift = 0},
    {.mode = 19, .width = 320, .height = 200, .max_value = 255,
     .segment = 0xA000, .planar = false,
     .x = 319, .y = 199, .offset = 199 * 320 + 319, .shift = 0},
};
// clang-format on

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, PixelsRoundTripThroughTheLayout) {
  const ModeCase& c = GetParam();
  MemoryMachine pc;
  // The BIOS and port calls take no machine argument, so `pc` must be constructed before them;
  // their effect is then read through pc.state().
  bios_set_video_mode(c.mode);
  int width = 0, height = 0;
  ASSERT_TRUE(screen_pixel_size(pc.state(), &width, &height));
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);

  // One byte per pixel, row by row. 7 and 13 are odd and each mode's number of colours is a power
  // of two, so a pixel always differs from its neighbours across and down. In mode 4 the pixels
  // (0,0), (1,0) and (0,1) get 0, 3 and 1; in the two-colour modes this is a checkerboard.
  std::vector<uint8_t> values(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      values[y * width + x] =
          static_cast<uint8_t>((x * 7 + y * 13) % (c.max_value + 1));
  ASSERT_TRUE(write_screen_pixels(pc.state(), values, width, height));
  std::vector<uint8_t> back;
  ASSERT_TRUE(read_screen_pixels(pc.state(), &back, &width, &height));
  EXPECT_EQ(back, values);
}

TEST_P(ModeTest, APixelLiesWhereTheRowTableSays) {
  const ModeCase& c = GetParam();
  MemoryMachine pc;
  bios_set_video_mode(c.mode);
  std::vector<uint8_t> values(c.width * c.height, 0);
  values[c.y * c.width + c.x] = c.max_value;
  ASSERT_TRUE(write_screen_pixels(pc.state(), values, c.width, c.height));
  // The highest colour sets all of a pixel's bits. In a planar mode that is one bit in each plane;
  // in a packed mode the colour itself is the mask, so mode 9 expects 15 << 4 = 0xF0.
  uint8_t pixel_bits = c.planar ? 1 : (c.max_value == 255 ? 0xFF : c.max_value);
  int planes = c.planar ? 4 : 1;
  for (int plane = 0; plane < planes; ++plane) {
    // The low byte of the word is the register index, 4 for Read Map Select, and the high byte is
    // its value, the plane. Packed modes go round once, with plane 0.
    port_write_word(0x3CE, static_cast<uint16_t>(plane << 8 | 4));
    EXPECT_EQ(video_read(c.segment, c.offset), pixel_bits << c.shift)
        << "plane " << plane;
  }
  // Every other byte of the segment stays clear.
  int set_bytes = 0;
  // The segment at A000 spans 64 KB and the text memory at B800 spans 32 KB. In the planar modes
  // this scan sees plane 3, the one the loop above selected last.
  for (int offset = 0; offset < (c.segment == 0xA000 ? 0x10000 : 0x8000);
       ++offset)
    set_bytes += video_read(c.segment, static_cast<uint16_t>(offset)) != 0;
  EXPECT_EQ(set_bytes, 1);
}

TEST_P(ModeTest, SettingTheModeClearsTheScreen) {
  const ModeCase& c = GetParam();
  MemoryMachine pc;
  bios_set_video_mode(c.mode);
  std::vector<uint8_t> values(c.width * c.height, c.max_value);
  ASSERT_TRUE(write_screen_pixels(pc.state(), values, c.width, c.height));
  bios_set_cursor_position(0, 0x0305);
  // Leaves only plane 0 enabled in the map mask. The second mode set must still clear all four
  // planes, so clearing may not go through the mask as it stands, and it must put the mask back to
  // 0x0F.
  port_write_word(0x3C4, 0x0102);
  bios_set_video_mode(c.mode);
  std::vector<uint8_t> back;
  int width, height;
  ASSERT_TRUE(read_screen_pixels(pc.state(), &back, &width, &height));
  EXPECT_EQ(back, std::vector<uint8_t>(c.width * c.height, 0));
  uint16_t position, shape;
  bios_read_cursor(0, &position, &shape);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(pc.state().adapter.map_mask, 0x0F);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) {
                           // GoogleTest needs each suffix to be unique and alphanumeric, so kModes
                           // can hold just one row per mode.
                           return "Mode" + std::to_string(info.param.mode);
                         });

TEST(PixelWrite, RefusesAWrongSizeAndTextModes) {
  MemoryMachine pc;
  bios_set_video_mode(4);
  // The vector does match the size passed with it; what must cause the refusal is that mode 4 has
  // 200 rows.
  EXPECT_FALSE(write_screen_pixels(pc.state(), std::vector<uint8_t>(320 * 199),
                                   320, 199));
  bios_set_video_mode(3);
  int width, height;
  EXPECT_FALSE(screen_pixel_size(pc.state(), &width, &height));
}

TEST(Planar, WritesGoToTheMaskedPlanesAndReadsComeFromTheSelectedOne) {
  for (uint8_t mode : {13, 16, 18}) {
    MemoryMachine pc;
    bios_set_video_mode(mode);
    video_write(0xA000, 100, 0x11);  // all four planes at mode set
    port_write_word(0x3C4, 0x0502);  // map mask: planes 0 and 2
    video_write(0xA000, 100, 0xC3);
    // Planes 0 and 2 take the second write, as mask 0x05 has bits 0 and 2 set. Planes 1 and 3 keep
    // 0x11 from the first.
    const uint8_t expected[4] = {0xC3, 0x11, 0xC3, 0x11};
    for (int plane = 0; plane < 4; ++plane) {
      port_write_byte(0x3CE, 4);
      port_write_byte(0x3CF, static_cast<uint8_t>(plane));
      EXPECT_EQ(video_read(0xA000, 100), expected[plane])
          << "mode " << int(mode) << " plane " << plane;
    }
  }
}

TEST(Planar, PackedModesIgnoreTheMaskAndTheReadSelect) {
  MemoryMachine pc;
  bios_set_video_mode(19);
  // The two words would restrict writes to plane 2 and reads to plane 2 in a planar mode. The last
  // check shows the byte in plane 0, so neither register was applied; the read alone could not
  // tell, as it would also succeed if both were.
  port_write_word(0x3C4, 0x0402);
  port_write_word(0x3CE, 0x0204);
  video_write(0xA000, 0xFFFF, 0x5A);
  EXPECT_EQ(video_read(0xA000, 0xFFFF), 0x5A);
  EXPECT_EQ(pc.state().adapter.planes[0][0xFFFF], 0x5A);
}

struct NoMemoryCase {
  uint8_t mode;
  uint16_t segment;
  uint16_t offset;
};

TEST(Memory, AddressesWithoutMemoryReadFFAndIgnoreWrites) {
  // The cases cover offsets past the 32 KB of text memory, the colour segment in monochrome mode
  // and the reverse, and segments that belong to no video memory.
  const NoMemoryCase cases[] = {
      {4, 0xB800, 0x8000}, {3, 0xB800, 0xFFFF}, {3, 0xB000, 0x0000},
      {7, 0xB800, 0x0000}, {7, 0xB000, 0x8000}, {19, 0xC000, 0x0000},
      {4, 0x0000, 0x0400},
  };
  for (const NoMemoryCase& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(c.mode);
    // A full copy taken before the write, so a write that was folded back to some other text
    // address is noticed.
    Machine before = pc.state();
    video_write(c.segment, c.offset, 0x12);
    EXPECT_EQ(video_read(c.segment, c.offset), 0xFF)
        << std::hex << c.segment << ":" << c.offset;
    EXPECT_EQ(memcmp(before.adapter.text_memory, pc.state().adapter.text_memory,
                     sizeof before.adapter.text_memory),
              0);
  }
}

TEST(Memory, MonochromeTextLivesAtB000) {
  MemoryMachine pc;
  bios_set_video_mode(7);
  video_write(0xB000, 0x7FFF, 0x42);
  EXPECT_EQ(video_read(0xB000, 0x7FFF), 0x42);
  // A mode set fills text memory with blanks in attribute 7, not with zeros as in the graphics
  // modes.
  EXPECT_EQ(video_read(0xB000, 0), ' ');
  EXPECT_EQ(video_read(0xB000, 1), 0x07);
}

struct ReadCase {
  uint8_t mode;
  uint16_t segment;
  uint16_t offset;
  uint16_t count;
};

TEST(Memory, ABlockReadsAsItsBytesOneAtATime) {
  const ReadCase cases[] = {
      {4, 0xB800, 0x1FF0, 64},   // text memory, across a bank
      {6, 0xB800, 0x7FF8, 16},   // running past the end of text memory
      {4, 0xB000, 0x0000, 8},    // no memory at all
      {7, 0xB000, 0x7FC0, 64},   // monochrome text memory
      {18, 0xA000, 0xFFF8, 16},  // the selected plane, wrapping the segment
      {19, 0xA000, 0x1234, 80},
  };
  for (const ReadCase& c : cases) {
    MemoryMachine pc;
    bios_set_video_mode(c.mode);
    // Memory is filled directly, not through video_write, so every plane gets its own contents
    // whatever the mode and mask. At offset 0 the planes hold 3, 67, 131 and 195, which makes a
    // read from the wrong plane show.
    for (size_t i = 0; i < sizeof pc.state().adapter.text_memory; ++i)
      pc.state().adapter.text_memory[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int plane = 0; plane < 4; ++plane)
      for (int i = 0; i < 0x10000; ++i)
        pc.state().adapter.planes[plane][i] =
            static_cast<uint8_t>(i * 5 + plane * 64 + 3);
    // Selects plane 2. The mode 18 case must follow it, while mode 19 must ignore it.
    port_write_word(0x3CE, 0x0204);
    std::vector<uint8_t> block(c.count), one_at_a_time(c.count);
    video_read_bytes(c.segment, c.offset, block.data(), c.count);
    // The cast wraps the offset at 64 KB as a segment does: 0xFFF8 + 8 becomes 0. In the mode 6
    // case the offsets from 0x8000 on have no memory, so the block read must supply the same 0xFF
    // for them.
    for (uint16_t i = 0; i < c.count; ++i)
      one_at_a_time[i] =
          video_read(c.segment, static_cast<uint16_t>(c.offset + i));
    EXPECT_EQ(block, one_at_a_time) << std::hex << c.segment << ":" << c.offset
                                    << " mode " << std::dec << int(c.mode);
  }
}

struct BlockCase {
  const char* what;
  uint8_t mode;
  uint8_t map_mask;
  uint16_t segment, offset, count;
};

// A run of one value and a block of bytes land as the same writes a byte at
// a time would: across the wrap at 64 KB, through each map mask, cut at the
// end of text memory, and nowhere where no memory is.
TEST(Blocks, LandWhereByteWritesWould) {
  // clang-format off
  const BlockCase cases[] = {
      {"linear, through the wrap",       19, 0x02, 0xA000, 0xFFF0, 40},
      {"linear, the whole segment",      19, 0x0F, 0xA000, 0x1234, 0xFFFF},
      {"planes 0 and 2, through the wrap", 13, 0x05, 0xA000, 0xFFE0, 100},
      {"plane 3 alone",                  16, 0x08, 0xA000, 0x0100, 63},
      {"all four planes, wrapping far",  18, 0x0F, 0xA000, 0x8001, 0xFFFF},
      {"no plane",                       18, 0x00, 0xA000, 0x0000, 63},
      {"text memory, cut at its end",     4, 0x0F, 0xB800, 0x7FF0, 40},
      {"wrapping from no memory into it", 4, 0x0F, 0xB800, 0xFFF0, 48},
      {"wrapping past text memory's end", 4, 0x0F, 0xB800, 0x8001, 0xFFFF},
      {"nothing",                         6, 0x0F, 0xB800, 0x0010, 0},
      {"monochrome text memory",          7, 0x0F, 0xB000, 0x7FF0, 40},
      {"colour memory in mode 7",         7, 0x0F, 0xB800, 0x0000, 40},
      {"monochrome memory in mode 3",     3, 0x0F, 0xB000, 0x0000, 40},
      {"no video segment",               19, 0x0F, 0xC000, 0x0000, 40},
  };
  // clang-format on
  std::vector<uint8_t> bytes(0xFFFF);
  // i * 7 alone repeats every 256 bytes, which would hide a block landing 256 bytes off. The i /
  // 251 term breaks the repeat: byte 0 is 1 and byte 256 is 2.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + 1);
  for (const BlockCase& c : cases) {
    for (bool run : {true, false}) {
      MemoryMachine pc;
      auto start = [&] {
        // The order matters: a mode set resets the map mask to 0x0F, so the case's own mask must
        // be written after it. The mode set also clears memory, which gives both passes the same
        // start.
        bios_set_video_mode(c.mode);
        port_write_word(0x3C4, static_cast<uint16_t>(c.map_mask << 8 | 2));
      };
      start();
      // This pass is the reference. The offset wraps, so 48 bytes from B800:FFF0 first send 16
      // where no memory is and then 32 to the start of text memory.
      for (uint16_t i = 0; i < c.count; ++i)
        video_write(c.segment, static_cast<uint16_t>(c.offset + i),
                    run ? 0x5A : bytes[i]);
      // Copied before the second start() clears the adapter. It lives on the heap because the four
      // planes alone take 256 KB.
      auto expected = std::make_unique<AdapterState>(pc.state().adapter);
      start();
      if (run)
        video_fill(c.segment, c.offset, 0x5A, c.count);
      else
        video_write_bytes(c.segment, c.offset, bytes.data(), c.count);
      const AdapterState& adapter = pc.state().adapter;
      EXPECT_EQ(memcmp(adapter.text_memory, expected->text_memory,
                       sizeof adapter.text_memory),
                0)
          << c.what << (run ? ", run" : ", block");
      // Planes are compared in the text memory cases as well, and text memory in the planar ones,
      // so a stray write into the other store fails too.
      EXPECT_EQ(memcmp(adapter.planes, expected->planes, sizeof adapter.planes),
                0)
          << c.what << (run ? ", run" : ", block");
    }
  }
}

TEST(Ports, WordOutputIsIndexThenData) {
  MemoryMachine pc;
  port_write_word(0x3C4, 0x0902);
  EXPECT_EQ(port_read_byte(0x3C4), 0x02);
  EXPECT_EQ(port_read_byte(0x3C5), 0x09);
  port_write_word(0x3CE, 0x0304);
  EXPECT_EQ(port_read_byte(0x3CE), 0x04);
  EXPECT_EQ(port_read_byte(0x3CF), 0x03);
  // Another register index leaves map mask and Read Map Select alone.
  port_write_word(0x3C4, 0x0001);
  // Selects index 5, so the 1 in the high byte belongs to that register. Read Map Select must keep
  // the 3 written above, just as the map mask keeps its 9 after the word for index 1.
  port_write_word(0x3CE, 0x0105);
  EXPECT_EQ(pc.state().adapter.map_mask, 0x09);
  EXPECT_EQ(pc.state().adapter.read_map_select, 0x03);
}

}  // namespace
