// The adapter's palettes: the BIOS defaults of each mode, built at compile
// time, and the way from a pixel value to its colour.
#include "platform/host/video/palette.h"

namespace {

constexpr RgbColour kStandard[kStandardColours] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
};

// The palette registers a mode set loads: the EGA's colours in the text
// modes and modes 16 and 18, the CGA's in the 200-line modes.
using Registers = uint8_t[kPaletteRegisters];
constexpr Registers kEgaRegisters = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                     0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B,
                                     0x3C, 0x3D, 0x3E, 0x3F};
constexpr Registers kLowResRegisters = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                        0x06, 0x07, 0x10, 0x11, 0x12, 0x13,
                                        0x14, 0x15, 0x16, 0x17};
constexpr Registers kMode4Registers = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04,
                                       0x06, 0x07, 0x10, 0x11, 0x12, 0x13,
                                       0x14, 0x15, 0x16, 0x17};
constexpr Registers kMode5Registers = {0x00, 0x13, 0x14, 0x17, 0x02, 0x04,
                                       0x06, 0x07, 0x10, 0x11, 0x12, 0x13,
                                       0x14, 0x15, 0x16, 0x17};
constexpr Registers kMode6Registers = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17,
                                       0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                       0x17, 0x17, 0x17, 0x17};
constexpr Registers kMode17Registers = {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                        0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                        0x3F, 0x3F, 0x3F, 0x3F};
constexpr Registers kIdentityRegisters = {0, 1, 2,  3,  4,  5,  6,  7,
                                          8, 9, 10, 11, 12, 13, 14, 15};

enum class DacKind { kEga, kCga, kFull };

// The EGA's 64 colours: bits 0 to 2 blue, green and red at two thirds,
// bits 3 to 5 the same at one third.
constexpr void ega_dac(PaletteState* p) {
  for (int v = 0; v < 64; ++v) {
    p->dac[v][0] = uint8_t(42 * (v >> 2 & 1) + 21 * (v >> 5 & 1));
    p->dac[v][1] = uint8_t(42 * (v >> 1 & 1) + 21 * (v >> 4 & 1));
    p->dac[v][2] = uint8_t(42 * (v & 1) + 21 * (v >> 3 & 1));
  }
}

// The CGA's 16 colours for the 200-line modes: bits 0 to 2 blue, green
// and red, bit 4 intensity; dark yellow shows as brown.
constexpr void cga_dac(PaletteState* p) {
  for (int v = 0; v < 64; ++v) {
    int intensity = 21 * (v >> 4 & 1);
    p->dac[v][0] = uint8_t(42 * (v >> 2 & 1) + intensity);
    p->dac[v][1] = uint8_t(42 * (v >> 1 & 1) + intensity);
    p->dac[v][2] = uint8_t(42 * (v & 1) + intensity);
    if ((v & 0x17) == 0x06) p->dac[v][1] = 21;
  }
}

// Mode 19's 256 colours: the 16 standard colours, a ramp of 16 greys, then
// nine wheels of 24 hues (three brightnesses, each at three saturations),
// and 8 blacks.
constexpr void full_dac(PaletteState* p) {
  for (int i = 0; i < kStandardColours; ++i) {
    p->dac[i][0] = dac_from_8bit(kStandard[i].r);
    p->dac[i][1] = dac_from_8bit(kStandard[i].g);
    p->dac[i][2] = dac_from_8bit(kStandard[i].b);
  }
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24,
                              28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p->dac[16 + i][c] = uint8_t(kGreys[i]);
  constexpr int kHigh[3] = {63, 28, 16};
  constexpr int kLowPart[3] = {0, 49, 71};  // low level, % of high
  int index = 32;
  for (int brightness = 0; brightness < 3; ++brightness) {
    for (int saturation = 0; saturation < 3; ++saturation) {
      int high = kHigh[brightness];
      int low = high * kLowPart[saturation] / 100;
      // Around the wheel: blue, magenta, red, yellow, green, cyan; each
      // side rises or falls in four steps.
      for (int hue = 0; hue < 24; ++hue) {
        int side = hue / 4, step = hue % 4;
        int rising = low + (high - low) * step / 4;
        int falling = high - (high - low) * step / 4;
        int r = 0, g = 0, b = 0;
        switch (side) {
          case 0: r = rising; g = low; b = high; break;
          case 1: r = high; g = low; b = falling; break;
          case 2: r = high; g = rising; b = low; break;
          case 3: r = falling; g = high; b = low; break;
          case 4: r = low; g = high; b = rising; break;
          default: r = low; g = falling; b = high; break;
        }
        p->dac[index][0] = uint8_t(r);
        p->dac[index][1] = uint8_t(g);
        p->dac[index][2] = uint8_t(b);
        ++index;
      }
    }
  }
}

constexpr PaletteState make_defaults(const Registers& registers, DacKind kind) {
  PaletteState p{};
  for (int i = 0; i < kPaletteRegisters; ++i) {
    p.attribute[i] = registers[i];
    p.tandy[i] = uint8_t(i);
  }
  if (kind == DacKind::kEga) ega_dac(&p);
  if (kind == DacKind::kCga) cga_dac(&p);
  if (kind == DacKind::kFull) full_dac(&p);
  return p;
}

constexpr PaletteState kEgaDefaults =
    make_defaults(kEgaRegisters, DacKind::kEga);
constexpr PaletteState kLowResDefaults =
    make_defaults(kLowResRegisters, DacKind::kCga);
constexpr PaletteState kMode4Defaults =
    make_defaults(kMode4Registers, DacKind::kCga);
constexpr PaletteState kMode5Defaults =
    make_defaults(kMode5Registers, DacKind::kCga);
constexpr PaletteState kMode6Defaults =
    make_defaults(kMode6Registers, DacKind::kCga);
constexpr PaletteState kMode17Defaults =
    make_defaults(kMode17Registers, DacKind::kEga);
constexpr PaletteState kMode19Defaults =
    make_defaults(kIdentityRegisters, DacKind::kFull);

// The mask of a mode's pixel values.
uint8_t value_mask(uint8_t mode) {
  switch (mode) {
    case 4: case 5: case 10: return 0x03;
    case 6: case 17: return 0x01;
    case 19: return 0xFF;
    default: return 0x0F;
  }
}

}  // namespace

uint8_t dac_to_8bit(uint8_t level) {
  return uint8_t((level * 255 + kDacLevelMax / 2) / kDacLevelMax);
}

PaletteState default_palette(uint8_t mode) {
  switch (mode) {
    case 4: return kMode4Defaults;
    case 5: return kMode5Defaults;
    case 6: return kMode6Defaults;
    case 9: case 10: case 13: case 14: return kLowResDefaults;
    case 17: return kMode17Defaults;
    case 19: return kMode19Defaults;
    default: return kEgaDefaults;
  }
}

bool tandy_palette_mode(uint8_t mode) { return mode == 9 || mode == 10; }

RgbColour palette_colour(const PaletteState& palette, uint8_t mode,
                         uint8_t value) {
  value &= value_mask(mode);
  if (tandy_palette_mode(mode)) return kStandard[palette.tandy[value] & 15];
  uint8_t entry = mode == 19 ? value : palette.attribute[value] & 0x3F;
  const uint8_t* levels = palette.dac[entry];
  return {dac_to_8bit(levels[0]), dac_to_8bit(levels[1]),
          dac_to_8bit(levels[2])};
}

RgbColour standard_colour(int number) { return kStandard[number & 15]; }

uint8_t nearest_standard_colour(RgbColour colour) {
  uint8_t best = 0;
  long best_distance = -1;
  for (int n = 0; n < kStandardColours; ++n) {
    long dr = long(colour.r) - kStandard[n].r;
    long dg = long(colour.g) - kStandard[n].g;
    long db = long(colour.b) - kStandard[n].b;
    long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = uint8_t(n);
      best_distance = distance;
    }
  }
  return best;
}

int palette_entries(uint8_t mode) {
  return tandy_palette_mode(mode) ? kPaletteRegisters : kDacEntries;
}

bool palette_set_entry(PaletteState* palette, uint8_t mode, int index,
                       RgbColour colour) {
  if (index < 0 || index >= palette_entries(mode)) return false;
  if (tandy_palette_mode(mode)) {
    palette->tandy[index] = nearest_standard_colour(colour);
    return true;
  }
  palette->dac[index][0] = dac_from_8bit(colour.r);
  palette->dac[index][1] = dac_from_8bit(colour.g);
  palette->dac[index][2] = dac_from_8bit(colour.b);
  if (index < kPaletteRegisters) palette->attribute[index] = uint8_t(index);
  return true;
}

void palette_load(PaletteState* palette, uint8_t mode,
                  const RgbColour* colours, int count) {
  for (int i = 0; i < count && i < palette_entries(mode); ++i)
    palette_set_entry(palette, mode, i, colours[i]);
}
