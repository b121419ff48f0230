// The DAC contents a mode set loads, one table for each DefaultDac of the
// mode table (platform/host/hardware/video_modes.h), as a VGA BIOS loads
// them.
#ifndef PLATFORM_HOST_HARDWARE_DEFAULT_DAC_H_
#define PLATFORM_HOST_HARDWARE_DEFAULT_DAC_H_

#include <stdint.h>

#include "platform/host/hardware/video_modes.h"

// 6-bit red, green and blue, 0 to 63 each.
struct DacEntry {
  uint8_t r, g, b;
};

struct DacTable {
  const DacEntry* entries;
  int count;  // 64 or 256, from entry 0; a mode set leaves the rest black
};

DacTable default_dac(DefaultDac which);

#endif  // PLATFORM_HOST_HARDWARE_DEFAULT_DAC_H_
