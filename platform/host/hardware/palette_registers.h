// The adapter's palette registers, through which pixel values become
// colours (platform/host/video/palette.h): the attribute controller's 16
// palette registers, the DAC and the Tandy palette registers; and what a
// mode set loads into them, from the mode's row of the mode table.
#ifndef PLATFORM_HOST_HARDWARE_PALETTE_REGISTERS_H_
#define PLATFORM_HOST_HARDWARE_PALETTE_REGISTERS_H_

#include <stdint.h>

constexpr int kPaletteRegisters = 16;
constexpr int kDacEntries = 256;
constexpr uint8_t kDacLevelMax = 63;  // of a DAC entry's red, green, blue
constexpr int kStandardColours = 16;  // that a Tandy register picks from

struct PaletteState {
  uint8_t attribute[kPaletteRegisters];  // DAC index of each value, 0 to 63
  uint8_t dac[kDacEntries][3];           // red, green, blue, 0 to 63 each
  uint8_t tandy[kPaletteRegisters];      // standard colour number, 0 to 15
};

// The BIOS defaults of `mode`; a mode the machine does not have gets those
// of the text modes.
PaletteState default_palette(uint8_t mode);

#endif  // PLATFORM_HOST_HARDWARE_PALETTE_REGISTERS_H_
