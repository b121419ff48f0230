// The palette registers a mode set loads: the row's palette registers and
// its default DAC (platform/host/hardware/default_dac.h), as a VGA BIOS
// loads them.
#include "platform/host/hardware/palette_registers.h"

#include "platform/host/hardware/default_dac.h"
#include "platform/host/hardware/video_modes.h"

PaletteState default_palette(uint8_t mode) {
  const VideoLayout* layout = video_layout(mode);
  const VideoLayout& row = layout ? *layout : *video_layout(3);
  PaletteState p{};
  for (int i = 0; i < kPaletteRegisters; ++i) {
    p.attribute[i] = row.registers[i];
    p.tandy[i] = uint8_t(i);
  }
  DacTable dac = default_dac(row.dac);
  for (int i = 0; i < dac.count; ++i) {
    p.dac[i][0] = dac.entries[i].r;
    p.dac[i][1] = dac.entries[i].g;
    p.dac[i][2] = dac.entries[i].b;
  }
  return p;
}
