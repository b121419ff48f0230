// The adapter's byte ports, and word outputs to ports other than the
// graphics controller's; video memory and the graphics controller's word
// output are inline in platform/host/hardware/cpu_video.h.
#include "platform/video_adapter.h"

#include "platform/host/hardware/video_hardware.h"

void port_write_byte(uint16_t port, uint8_t value) {
  AdapterState& adapter = video_hardware.adapter;
  switch (port) {
    case kSequencerIndexPort: adapter.sequencer_index = value; break;
    case kSequencerDataPort:
      if (adapter.sequencer_index == kMapMaskRegister)
        adapter.map_mask = value & 0x0F;
      break;
    case kGraphicsIndexPort: adapter.graphics_index = value; break;
    case kGraphicsDataPort:
      if (adapter.graphics_index == kReadMapSelectRegister)
        adapter.read_map_select = value & 0x03;
      break;
    default: break;
  }
}

void cpu_video::port_write_pair(uint16_t port, uint16_t value) {
  port_write_byte(port, static_cast<uint8_t>(value));
  port_write_byte(static_cast<uint16_t>(port + 1),
                  static_cast<uint8_t>(value >> 8));
}

// Registers this adapter does not model read as 0; ports of no device as
// FFh, as an open bus does.
uint8_t port_read_byte(uint16_t port) {
  const AdapterState& adapter = video_hardware.adapter;
  switch (port) {
    case kSequencerIndexPort: return adapter.sequencer_index;
    case kSequencerDataPort:
      return adapter.sequencer_index == kMapMaskRegister ? adapter.map_mask : 0;
    case kGraphicsIndexPort: return adapter.graphics_index;
    case kGraphicsDataPort:
      return adapter.graphics_index == kReadMapSelectRegister
                 ? adapter.read_map_select
                 : 0;
    default: return 0xFF;
  }
}
