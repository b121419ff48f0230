// The adapter's palettes: the way from a pixel value to its colour.
#include "platform/host/video/palette.h"

namespace {

// Turns pixel values into RGB through a machine's palette state, and changes that state from RGB
// colours. The mode's layout row picks the route: a Tandy register to this fixed table, a value
// straight to the DAC, or an attribute register to the DAC. Setting an entry takes the same routes
// backwards, so lookups afterwards show the new colour or the closest the palette can hold.
constexpr RgbColour kStandard[kStandardColours] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
};

// The row of `mode`; a mode the machine does not have is taken as the
// text modes are.
const VideoLayout& mode_row(uint8_t mode) {
  const VideoLayout* layout = video_layout(mode);
  return layout ? *layout : *video_layout(3);
}

}  // namespace

uint8_t dac_to_8bit(uint8_t level) {
  // Adding half the divisor rounds to the nearest: level 21 gives (5355 + 31) / 63 = 85, or 55h.
  return uint8_t((level * 255 + kDacLevelMax / 2) / kDacLevelMax);
}

PaletteKind palette_kind(uint8_t mode) { return mode_row(mode).palette; }

RgbColour palette_colour(const PaletteState& palette, uint8_t mode,
                         uint8_t value) {
  const VideoLayout& row = mode_row(mode);
  // Masking first keeps the value within the registers that it indexes below.
  value &= layout_max_value(row);
  if (row.palette == PaletteKind::kTandy)
    return kStandard[palette.tandy[value] & 15];
  // Six bits of a register reach DAC entries 0 to 63; only direct modes can show the entries
  // above.
  uint8_t entry = row.palette == PaletteKind::kDirect
                      ? value
                      : palette.attribute[value] & 0x3F;
  const uint8_t* levels = palette.dac[entry];
  return {dac_to_8bit(levels[0]), dac_to_8bit(levels[1]),
          dac_to_8bit(levels[2])};
}

RgbColour standard_colour(int number) { return kStandard[number & 15]; }

uint8_t nearest_standard_colour(RgbColour colour) {
  uint8_t best = 0;
  // Negative means that no colour has been compared yet, so the first one is always taken.
  long best_distance = -1;
  for (int n = 0; n < kStandardColours; ++n) {
    long dr = long(colour.r) - kStandard[n].r;
    long dg = long(colour.g) - kStandard[n].g;
    long db = long(colour.b) - kStandard[n].b;
    long distance = dr * dr + dg * dg + db * db;
    // The strict comparison leaves a tie with the lower number.
    if (best_distance < 0 || distance < best_distance) {
      best = uint8_t(n);
      best_distance = distance;
    }
  }
  return best;
}

int palette_entries(uint8_t mode) {
  return palette_kind(mode) == PaletteKind::kTandy ? kPaletteRegisters
                                                   : kDacEntries;
}

bool palette_set_entry(PaletteState* palette, uint8_t mode, int index,
                       RgbColour colour) {
  if (index < 0 || index >= palette_entries(mode)) return false;
  if (palette_kind(mode) == PaletteKind::kTandy) {
    palette->tandy[index] = nearest_standard_colour(colour);
    return true;
  }
  // Six bits a channel are kept, so a colour can come back slightly changed: 80h is stored as 32
  // and shown as 82h.
  palette->dac[index][0] = dac_from_8bit(colour.r);
  palette->dac[index][1] = dac_from_8bit(colour.g);
  palette->dac[index][2] = dac_from_8bit(colour.b);
  // Without this, the value would go on showing whichever DAC entry its register held before.
  if (index < kPaletteRegisters) palette->attribute[index] = uint8_t(index);
  return true;
}

void palette_load(PaletteState* palette, uint8_t mode, const RgbColour* colours,
                  int count) {
  for (int i = 0; i < count && i < palette_entries(mode); ++i)
    palette_set_entry(palette, mode, i, colours[i]);
}
