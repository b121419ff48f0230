// The adapter's byte ports, word outputs to ports other than the graphics
// controller's, and block writes that wrap or run past the end of their
// memory; video memory and the graphics controller's word output are
// inline in platform/host/hardware/cpu_video.h.
#include "platform/host/hardware/cpu_video.h"

void cpu_video::port_write(uint16_t port, uint8_t value) {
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

// The bytes from `offset` up to the wrap, then those from 0 on, each part
// cut at `size`.
void cpu_video::fill_clipped(uint8_t* memory, uint32_t size, uint16_t offset,
                             uint8_t value, uint16_t count) {
  uint32_t before_wrap = 0x10000u - offset;
  uint32_t first = count < before_wrap ? count : before_wrap;
  uint32_t rest = count - first;
  if (offset < size)
    __builtin_memset(memory + offset, value,
                     first < size - offset ? first : size - offset);
  __builtin_memset(memory, value, rest < size ? rest : size);
}

void cpu_video::copy_clipped(uint8_t* memory, uint32_t size, uint16_t offset,
                             const uint8_t* bytes, uint16_t count) {
  uint32_t before_wrap = 0x10000u - offset;
  uint32_t first = count < before_wrap ? count : before_wrap;
  uint32_t rest = count - first;
  if (offset < size)
    __builtin_memcpy(memory + offset, bytes,
                     first < size - offset ? first : size - offset);
  __builtin_memcpy(memory, bytes + first, rest < size ? rest : size);
}

void cpu_video::port_write_pair(uint16_t port, uint16_t value) {
  port_write(port, static_cast<uint8_t>(value));
  port_write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// Registers this adapter does not model read as 0; ports of no device as
// FFh, as an open bus does.
uint8_t cpu_video::port_read(uint16_t port) {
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
