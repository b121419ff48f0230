// The modes of this machine's display adapter, one row a mode: text or
// graphics, monochrome or colour, the geometry, the packing and row
// interleave of video memory, and the palette a mode set leaves, as a
// table built at compile time. Every part of the virtual PC that needs a
// fact of a mode asks its row. Freestanding, so that the CPU path to video
// memory (platform/host/hardware/cpu_video.h) can look a mode up inline.
#ifndef PLATFORM_HOST_HARDWARE_VIDEO_MODES_H_
#define PLATFORM_HOST_HARDWARE_VIDEO_MODES_H_

#include <stdint.h>

// How pixel rows follow each other in video memory; the value is the number
// of interleaved banks.
enum class RowLayout : uint8_t {
  kLinear = 1,     // row after row
  kTwoBanks = 2,   // even rows in the first bank, odd rows in the second
  kFourBanks = 4,  // row y in bank y % 4
};

// How a pixel value (a text attribute's colour nibble) becomes a colour.
enum class PaletteKind : uint8_t {
  kRegisters,  // a palette register picks a DAC entry
  kDirect,     // the value is the DAC entry
  kTandy,      // a Tandy palette register picks a standard colour
};

// The DAC contents a mode set loads (platform/host/hardware/default_dac.h).
enum class DefaultDac : uint8_t {
  kEga,   // the EGA's 64 colours, two levels of each primary
  kCga,   // the CGA's 16 colours, repeated through 64 entries
  kGrey,  // black, grey and white for the monochrome mode
  kFull,  // the 256-colour default
};

// The 16 attribute controller palette registers a mode set loads.
using PaletteRegisters = uint8_t[16];
inline constexpr PaletteRegisters kEgaRegisters = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
inline constexpr PaletteRegisters kCgaRegisters = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
inline constexpr PaletteRegisters kCgaFourColourRegisters = {
    0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
inline constexpr PaletteRegisters kCgaTwoColourRegisters = {
    0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
    0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
inline constexpr PaletteRegisters kMonochromeRegisters = {
    0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
inline constexpr PaletteRegisters kTwoColourRegisters = {
    0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
inline constexpr PaletteRegisters kIdentityRegisters = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

// The scan line of a text cell the CRT controller underlines on (a VGA's
// mode 7 sets the cell's last line, 15 of 16); a value past the cell's
// last line underlines nothing.
constexpr uint8_t kNoUnderline = 0x1F;

struct VideoLayout {
  uint8_t mode;
  bool text;            // a text mode: cells of character and attribute
  bool monochrome;      // text memory at B000h instead of B800h
  uint16_t segment;     // B000h, B800h or A000h
  uint8_t columns;      // text columns
  uint8_t rows;         // text rows
  uint8_t char_height;  // pixel rows of a character cell
  // Graphics modes only:
  uint16_t width = 0;  // pixels
  uint16_t height = 0;
  uint8_t pixels_per_byte = 0;
  bool planar = false;     // four bit planes, plane 3 the high bit
  uint16_t row_bytes = 0;  // distance between rows of one bank
  RowLayout row_layout = RowLayout::kLinear;
  uint16_t bank_offset = 0;  // distance between banks
  // What a mode set leaves:
  PaletteKind palette = PaletteKind::kRegisters;
  const uint8_t* registers = kEgaRegisters;
  DefaultDac dac = DefaultDac::kEga;
  uint16_t cursor_shape = 0x0607;  // first and last scan line
  uint8_t underline_line = kNoUnderline;
};

// clang-format off
inline constexpr VideoLayout kVideoLayouts[] = {
    {.mode = 0, .text = true, .monochrome = false, .segment = 0xB800,
     .columns = 40, .rows = 25, .char_height = 16},
    {.mode = 1, .text = true, .monochrome = false, .segment = 0xB800,
     .columns = 40, .rows = 25, .char_height = 16},
    {.mode = 2, .text = true, .monochrome = false, .segment = 0xB800,
     .columns = 80, .rows = 25, .char_height = 16},
    {.mode = 3, .text = true, .monochrome = false, .segment = 0xB800,
     .columns = 80, .rows = 25, .char_height = 16},
    {.mode = 7, .text = true, .monochrome = true, .segment = 0xB000,
     .columns = 80, .rows = 25, .char_height = 16,
     .registers = kMonochromeRegisters, .dac = DefaultDac::kGrey,
     .cursor_shape = 0x0B0C, .underline_line = 15},
    {.mode = 4, .text = false, .monochrome = false, .segment = 0xB800,
     .columns = 40, .rows = 25, .char_height = 8,
     .width = 320, .height = 200, .pixels_per_byte = 4, .row_bytes = 80,
     .row_layout = RowLayout::kTwoBanks, .bank_offset = 0x2000,
     .registers = kCgaFourColourRegisters, .dac = DefaultDac::kCga},
    {.mode = 5, .text = false, .monochrome = false, .segment = 0xB800,
     .columns = 40, .rows = 25, .char_height = 8,
     .width = 320, .height = 200, .pixels_per_byte = 4, .row_bytes = 80,
     .row_layout = RowLayout::kTwoBanks, .bank_offset = 0x2000,
     .registers = kCgaFourColourRegisters, .dac = DefaultDac::kCga},
    {.mode = 6, .text = false, .monochrome = false, .segment = 0xB800,
     .columns = 80, .rows = 25, .char_height = 8,
     .width = 640, .height = 200, .pixels_per_byte = 8, .row_bytes = 80,
     .row_layout = RowLayout::kTwoBanks, .bank_offset = 0x2000,
     .registers = kCgaTwoColourRegisters, .dac = DefaultDac::kCga},
    {.mode = 9, .text = false, .monochrome = false, .segment = 0xB800,
     .columns = 40, .rows = 25, .char_height = 8,
     .width = 320, .height = 200, .pixels_per_byte = 2, .row_bytes = 160,
     .row_layout = RowLayout::kFourBanks, .bank_offset = 0x2000,
     .palette = PaletteKind::kTandy,
     .registers = kCgaRegisters, .dac = DefaultDac::kCga},
    {.mode = 10, .text = false, .monochrome = false, .segment = 0xB800,
     .columns = 80, .rows = 25, .char_height = 8,
     .width = 640, .height = 200, .pixels_per_byte = 4, .row_bytes = 160,
     .row_layout = RowLayout::kFourBanks, .bank_offset = 0x2000,
     .palette = PaletteKind::kTandy,
     .registers = kCgaRegisters, .dac = DefaultDac::kCga},
    {.mode = 13, .text = false, .monochrome = false, .segment = 0xA000,
     .columns = 40, .rows = 25, .char_height = 8,
     .width = 320, .height = 200, .pixels_per_byte = 8, .planar = true,
     .row_bytes = 40,
     .registers = kCgaRegisters, .dac = DefaultDac::kCga},
    {.mode = 14, .text = false, .monochrome = false, .segment = 0xA000,
     .columns = 80, .rows = 25, .char_height = 8,
     .width = 640, .height = 200, .pixels_per_byte = 2, .row_bytes = 320,
     .row_layout = RowLayout::kTwoBanks, .bank_offset = 0x8000,
     .registers = kCgaRegisters, .dac = DefaultDac::kCga},
    {.mode = 16, .text = false, .monochrome = false, .segment = 0xA000,
     .columns = 80, .rows = 25, .char_height = 14,
     .width = 640, .height = 350, .pixels_per_byte = 8, .planar = true,
     .row_bytes = 80},
    {.mode = 17, .text = false, .monochrome = false, .segment = 0xA000,
     .columns = 80, .rows = 30, .char_height = 16,
     .width = 640, .height = 480, .pixels_per_byte = 8, .row_bytes = 80,
     .registers = kTwoColourRegisters},
    {.mode = 18, .text = false, .monochrome = false, .segment = 0xA000,
     .columns = 80, .rows = 30, .char_height = 16,
     .width = 640, .height = 480, .pixels_per_byte = 8, .planar = true,
     .row_bytes = 80},
    {.mode = 19, .text = false, .monochrome = false, .segment = 0xA000,
     .columns = 40, .rows = 25, .char_height = 8,
     .width = 320, .height = 200, .pixels_per_byte = 1, .row_bytes = 320,
     .palette = PaletteKind::kDirect,
     .registers = kIdentityRegisters, .dac = DefaultDac::kFull},
};
// clang-format on

// The largest pixel value of a mode: 15 in the text modes (a colour
// nibble) and the planar modes, else what a pixel's bits hold.
constexpr uint8_t layout_max_value(const VideoLayout& layout) {
  if (layout.text || layout.planar) return 15;
  return static_cast<uint8_t>((1 << (8 / layout.pixels_per_byte)) - 1);
}

// Every video memory access asks for the mode's row: one lookup by mode
// number, with no first-use check, and the planes a read reaches as a
// flag of its own.
struct VideoLayoutIndex {
  const VideoLayout* by_mode[256] = {};
  uint8_t plane_mask[256] = {};
};

inline constexpr VideoLayoutIndex kVideoLayoutIndex = [] {
  VideoLayoutIndex index;
  for (const VideoLayout& layout : kVideoLayouts) {
    index.by_mode[layout.mode] = &layout;
    index.plane_mask[layout.mode] = layout.planar ? 3 : 0;
  }
  return index;
}();

// The one monochrome mode, a constant of the table: the CPU path compares
// the mode with it on every text memory byte, which a lookup would slow.
inline constexpr uint8_t kMonochromeMode = [] {
  uint8_t found = 0;
  for (const VideoLayout& layout : kVideoLayouts)
    if (layout.monochrome) found = layout.mode;
  return found;
}();
static_assert(
    [] {
      int count = 0;
      for (const VideoLayout& layout : kVideoLayouts)
        count += layout.monochrome;
      return count == 1;
    }(),
    "the CPU path knows one monochrome mode");

// The row of `mode`, or nullptr for a mode this machine does not have.
inline const VideoLayout* video_layout(uint8_t mode) {
  return kVideoLayoutIndex.by_mode[mode];
}

// The planes a CPU read at A000h reaches in `mode`, as a mask of the Read
// Map Select value: 3 in the planar modes, 0 (plane 0 alone) in the others.
inline uint8_t read_plane_mask(uint8_t mode) {
  return kVideoLayoutIndex.plane_mask[mode];
}

// Whether `mode` keeps its text memory at B000h rather than B800h.
constexpr bool monochrome_mode(uint8_t mode) { return mode == kMonochromeMode; }

#endif  // PLATFORM_HOST_HARDWARE_VIDEO_MODES_H_
