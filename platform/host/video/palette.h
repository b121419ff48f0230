// The palettes of the virtual adapter, through which pixel values become
// colours, as each mode's row of the mode table says
// (platform/host/hardware/video_modes.h). Through the registers (a VGA), a
// pixel value (a text attribute's colour nibble) picks one of the
// attribute controller's 16 palette registers, which holds a DAC index,
// and the DAC entry holds 6-bit red, green and blue; mode 19 takes its
// 8-bit values to the DAC directly; in the Tandy modes a value picks one
// of the Tandy palette registers, which holds one of the 16 standard
// colours. A mode set loads the row's registers and default DAC
// (platform/host/hardware/palette_registers.h), as a VGA BIOS does.
#ifndef PLATFORM_HOST_VIDEO_PALETTE_H_
#define PLATFORM_HOST_VIDEO_PALETTE_H_

#include <stdint.h>

#include "platform/host/hardware/palette_registers.h"
#include "platform/host/hardware/video_modes.h"

struct RgbColour {
  uint8_t r, g, b;
};

// How `mode` takes its values to colours (a mode the machine does not have
// as the text modes do).
PaletteKind palette_kind(uint8_t mode);

// The colour that pixel value `value` of `mode` shows, in 8 bits per
// channel. The value is first masked to the mode's pixel bits (4 bits in
// the text modes).
RgbColour palette_colour(const PaletteState& palette, uint8_t mode,
                         uint8_t value);

// A DAC level as 8 bits: level × 255 / 63, rounded to the nearest, which is
// the DAC's own output and gives the standard colours exactly (21 → 55h,
// 42 → AAh, 63 → FFh). And an 8-bit value as a DAC level: its high six
// bits, as a program loading the DAC from 8-bit colours does; the two
// differ by at most 3.
uint8_t dac_to_8bit(uint8_t level);
constexpr uint8_t dac_from_8bit(uint8_t value) { return value >> 2; }

// Standard colour `number` (0 to 15), and the number of the standard colour
// nearest to `colour` (the smallest sum of squared differences).
RgbColour standard_colour(int number);
uint8_t nearest_standard_colour(RgbColour colour);

// Makes entry `index` of the palette show `colour` (8 bits per channel), as
// a program would: in the Tandy modes register `index` (0 to 15) takes the
// nearest standard colour; in the others DAC entry `index` (0 to 255) takes
// the colour and, for an index below 16, palette register `index` is
// pointed at that entry, so that pixel value `index` shows it. False,
// changing nothing, for an index the mode's palette does not have.
bool palette_set_entry(PaletteState* palette, uint8_t mode, int index,
                       RgbColour colour);

// How many entries palette_set_entry takes in `mode`: 16 or 256.
int palette_entries(uint8_t mode);

// Loads `count` colours as entries 0, 1, ... through palette_set_entry;
// colours beyond the mode's entries are left out.
void palette_load(PaletteState* palette, uint8_t mode, const RgbColour* colours,
                  int count);

#endif  // PLATFORM_HOST_VIDEO_PALETTE_H_
