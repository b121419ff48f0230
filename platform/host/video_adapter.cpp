// Video memory and the adapter's ports as the CPU reaches them: B800h holds
// 32 KB (text and the CGA-style modes), B000h the text memory of mode 7,
// and A000h four 64-KB planes that the planar modes write through the
// sequencer's map mask and read through the graphics controller's Read Map
// Select. Every other address holds no memory.
//
// A printout reads every dot through here, four planes at a time in the
// planar modes, so the A000h read and the graphics controller's word output
// are kept short; the other segments and ports go out of line.
#include "platform/video_adapter.h"

#include "platform/host/machine.h"
#include "platform/host/video_layout.h"

namespace {

constexpr uint8_t kNoMemory = 0xFF;

bool planar_mode(const Machine& m) {
  const VideoLayout* layout = video_layout(m.video.mode);
  return layout && layout->planar;
}

// The text memory byte that segment:offset reaches, or nullptr.
uint8_t* text_byte(uint16_t segment, uint16_t offset) {
  bool monochrome = machine->video.mode == 7;
  bool mapped = (segment == 0xB800 && !monochrome) ||
                (segment == 0xB000 && monochrome);
  if (!mapped || offset >= sizeof machine->adapter.text_memory) return nullptr;
  return &machine->adapter.text_memory[offset];
}

[[gnu::noinline]] uint8_t text_read(uint16_t segment, uint16_t offset) {
  uint8_t* byte = text_byte(segment, offset);
  return byte ? *byte : kNoMemory;
}

}  // namespace

uint8_t video_read(uint16_t segment, uint16_t offset) {
  if (segment != 0xA000) return text_read(segment, offset);
  const Machine& m = *machine;
  int plane = m.adapter.read_map_select & read_plane_mask(m.video.mode);
  return m.adapter.planes[plane][offset];
}

void video_write(uint16_t segment, uint16_t offset, uint8_t value) {
  AdapterState& adapter = machine->adapter;
  if (segment == 0xA000) {
    if (!planar_mode(*machine)) {
      adapter.planes[0][offset] = value;
      return;
    }
    for (int plane = 0; plane < 4; ++plane)
      if (adapter.map_mask & (1 << plane)) adapter.planes[plane][offset] = value;
    return;
  }
  if (uint8_t* byte = text_byte(segment, offset)) *byte = value;
}

void port_write_byte(uint16_t port, uint8_t value) {
  AdapterState& adapter = machine->adapter;
  switch (port) {
    case 0x3C4: adapter.sequencer_index = value; break;
    case 0x3C5:
      if (adapter.sequencer_index == 2) adapter.map_mask = value & 0x0F;
      break;
    case 0x3CE: adapter.graphics_index = value; break;
    case 0x3CF:
      if (adapter.graphics_index == 4) adapter.read_map_select = value & 0x03;
      break;
    default: break;
  }
}

namespace {

[[gnu::noinline]] void port_write_pair(uint16_t port, uint16_t value) {
  port_write_byte(port, static_cast<uint8_t>(value));
  port_write_byte(static_cast<uint16_t>(port + 1),
                  static_cast<uint8_t>(value >> 8));
}

}  // namespace

void port_write_word(uint16_t port, uint16_t value) {
  if (port != 0x3CE) return port_write_pair(port, value);
  AdapterState& adapter = machine->adapter;
  uint8_t index = static_cast<uint8_t>(value);
  adapter.graphics_index = index;
  if (index == 4) adapter.read_map_select = (value >> 8) & 0x03;
}

// Registers this adapter does not model read as 0; ports of no device as
// FFh, as an open bus does.
uint8_t port_read_byte(uint16_t port) {
  const AdapterState& adapter = machine->adapter;
  switch (port) {
    case 0x3C4: return adapter.sequencer_index;
    case 0x3C5: return adapter.sequencer_index == 2 ? adapter.map_mask : 0;
    case 0x3CE: return adapter.graphics_index;
    case 0x3CF: return adapter.graphics_index == 4 ? adapter.read_map_select : 0;
    default: return 0xFF;
  }
}
