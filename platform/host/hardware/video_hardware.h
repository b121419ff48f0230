// The virtual PC's video hardware: the adapter (video memory and the
// registers that decide how the CPU reaches it) and the BIOS data area's
// video part. Freestanding, so that the programs' code can see the adapter
// that the CPU path to video memory works on
// (platform/host/hardware/cpu_video.h).
#ifndef PLATFORM_HOST_HARDWARE_VIDEO_HARDWARE_H_
#define PLATFORM_HOST_HARDWARE_VIDEO_HARDWARE_H_

#include <stdint.h>

constexpr int kDisplayPages = 8;

// The adapter's ports: a register group's index port, and its data port
// right after it; and the registers of each group that this adapter has.
constexpr uint16_t kSequencerIndexPort = 0x3C4;
constexpr uint16_t kSequencerDataPort = kSequencerIndexPort + 1;
constexpr uint16_t kGraphicsIndexPort = 0x3CE;
constexpr uint16_t kGraphicsDataPort = kGraphicsIndexPort + 1;
constexpr uint8_t kMapMaskRegister = 2;        // of the sequencer
constexpr uint8_t kReadMapSelectRegister = 4;  // of the graphics controller

// Video memory and the registers that decide how the CPU reaches it.
struct AdapterState {
  uint8_t text_memory[0x8000] = {};  // segment B800h (and B000h in mode 7)
  uint8_t planes[4][0x10000] = {};   // segment A000h; linear modes use plane 0
  uint8_t sequencer_index = 0;
  uint8_t map_mask = 0x0F;  // sequencer register 2
  uint8_t graphics_index = 0;
  uint8_t read_map_select = 0;  // graphics controller register 4
};

// The BIOS data area's video part.
struct BiosVideoState {
  uint8_t mode = 3;
  uint8_t active_page = 0;
  uint16_t cursor_position[kDisplayPages] = {};
  uint16_t cursor_shape = 0x0607;
};

struct VideoHardware {
  AdapterState adapter;
  BiosVideoState video;
};

// The video hardware of the attached machine (`machine`), at a fixed place
// as on a PC: the CPU path reaches it without a pointer, so the optimiser
// knows what a register write can change and what it cannot.
extern VideoHardware video_hardware;

#endif  // PLATFORM_HOST_HARDWARE_VIDEO_HARDWARE_H_
