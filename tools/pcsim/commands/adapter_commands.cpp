// The adapter commands: video memory in and out of host files, and the two
// registers that decide which planes the CPU reaches at A000h. All of it
// goes through the adapter's ports and memory as a program reaches them;
// the registers a command borrows are put back as they were.
#include "tools/pcsim/commands/adapter_commands.h"

#include <stdint.h>

#include <cstdio>
#include <string>

#include "platform/host/storage/whole_file.h"
#include "platform/host/video/video_layout.h"
#include "platform/video_adapter.h"
#include "tools/pcsim/formats/host_file.h"

namespace {

bool monochrome_layout(const VideoLayout& layout) { return layout.monochrome; }
bool planar_layout(const VideoLayout& layout) { return layout.planar; }

constexpr size_t kTextMemorySize = sizeof AdapterState::text_memory;
constexpr size_t kPlaneSize = sizeof AdapterState::planes[0];

// A register behind an index port (its data port the next): its value, or
// a new one, with the index put back afterwards.
uint8_t read_register(uint16_t index_port, uint8_t index) {
  uint8_t saved = port_read_byte(index_port);
  port_write_byte(index_port, index);
  uint8_t value = port_read_byte(uint16_t(index_port + 1));
  port_write_byte(index_port, saved);
  return value;
}

void write_register(uint16_t index_port, uint8_t index, uint8_t value) {
  uint8_t saved = port_read_byte(index_port);
  port_write_byte(index_port, index);
  port_write_byte(uint16_t(index_port + 1), value);
  port_write_byte(index_port, saved);
}

// One memory the commands move: a segment, and at A000h in a planar mode
// one plane.
struct MemoryArea {
  uint16_t segment = 0;
  int plane = -1;  // -1: none named
  size_t size = 0;
};

std::string segment_name(const MemoryArea& area) {
  char name[16];
  snprintf(name, sizeof name, "%04Xh", area.segment);
  return area.plane < 0 ? name
                        : name + (" plane " + std::to_string(area.plane));
}

// "B000", "B800" or "A000" (a trailing h allowed, any case), then ":N" for
// a plane. Whether the memory is there is for the current mode to say.
bool parse_area(const std::string& text, MemoryArea* area) {
  size_t colon = text.find(':');
  std::string segment = text.substr(0, colon);
  if (!segment.empty() && (segment.back() == 'h' || segment.back() == 'H'))
    segment.pop_back();
  long value = 0;
  if (!pcsim::parse_number("0x" + segment, 0, 0xFFFF, &value) ||
      (value != 0xA000 && value != 0xB000 && value != 0xB800))
    return false;
  area->segment = uint16_t(value);
  if (colon == std::string::npos) return true;
  long plane = 0;
  if (value != 0xA000 ||
      !pcsim::parse_number(text.substr(colon + 1), 0, 3, &plane))
    return false;
  area->plane = int(plane);
  return true;
}

// Checks the area against the current mode and sets its size; a message
// in `why` when the CPU reaches no such memory now.
bool area_present(MemoryArea* area, std::string* why) {
  uint8_t mode = pcsim::session().video.mode;
  std::string in_mode = " in mode " + std::to_string(mode);
  if (area->segment != 0xA000) {
    bool monochrome = monochrome_mode(mode);
    if ((area->segment == 0xB000) != monochrome) {
      *why = segment_name(*area) + " holds no memory" + in_mode +
             (monochrome ? " (B000h does)"
                         : " (B800h does; B000h only in mode " +
                               pcsim::mode_list(monochrome_layout) + ")");
      return false;
    }
    area->size = kTextMemorySize;
    return true;
  }
  bool planar = read_plane_mask(mode) != 0;
  if (planar && area->plane < 0) {
    *why = "A000h is four planes" + in_mode + ": name one, A000:0 to A000:3";
    return false;
  }
  if (!planar && area->plane > 0) {
    *why = "A000h is one linear memory" + in_mode +
           " (A000 or A000:0); its planes are reached in modes " +
           pcsim::mode_list(planar_layout);
    return false;
  }
  area->size = kPlaneSize;
  return true;
}

std::string read_area(const MemoryArea& area) {
  uint8_t saved = 0;
  if (area.plane >= 0) {
    saved = read_register(kGraphicsIndexPort, kReadMapSelectRegister);
    write_register(kGraphicsIndexPort, kReadMapSelectRegister,
                   uint8_t(area.plane));
  }
  std::string bytes(area.size, '\0');
  for (size_t offset = 0; offset < area.size; ++offset)
    bytes[offset] = char(video_read(area.segment, uint16_t(offset)));
  if (area.plane >= 0)
    write_register(kGraphicsIndexPort, kReadMapSelectRegister, saved);
  return bytes;
}

void write_area(const MemoryArea& area, const std::string& bytes) {
  uint8_t saved = 0;
  if (area.plane >= 0) {
    saved = read_register(kSequencerIndexPort, kMapMaskRegister);
    write_register(kSequencerIndexPort, kMapMaskRegister,
                   uint8_t(1 << area.plane));
  }
  for (size_t offset = 0; offset < area.size; ++offset)
    video_write(area.segment, uint16_t(offset), uint8_t(bytes[offset]));
  if (area.plane >= 0)
    write_register(kSequencerIndexPort, kMapMaskRegister, saved);
}

std::string plane_list(uint8_t mask) {
  std::string list;
  for (int plane = 0; plane < 4; ++plane)
    if (mask & (1 << plane)) {
      if (!list.empty()) list += ' ';
      list += std::to_string(plane);
    }
  return list.empty() ? "none" : "planes " + list;
}

}  // namespace

namespace pcsim {

int run_memory(const Command& c, const Args& a) {
  if (a.size() != 3 || (a[0] != "save" && a[0] != "load"))
    return usage_error(c, "save or load, a segment and a file expected");
  MemoryArea area;
  if (!parse_area(a[1], &area))
    return usage_error(c, "no video memory \"" + a[1] +
                              "\"; it is B000, B800, A000 or A000:0 to A000:3");
  bool save = a[0] == "save";
  std::string bytes, error;
  // No area holds more than a plane: a longer file is refused as it comes.
  if (!save && read_whole_file(a[2], &bytes, &error, FileKinds::kAny,
                               kPlaneSize) != FileRead::kRead)
    return failure(c, "cannot read " + error);
  if (!open_machine(c, true)) return kFailure;
  if (!area_present(&area, &error)) return failure(c, error);
  if (save) {
    HostFile out;
    if (!out.open_write(a[2], &error)) return failure(c, error);
    out.write(read_area(area));
    if (!out.close(&error)) return failure(c, error);
    return kSuccess;
  }
  if (bytes.size() != area.size)
    return failure(c, a[2] + " is " + std::to_string(bytes.size()) +
                          " bytes; " + segment_name(area) + " holds " +
                          std::to_string(area.size));
  write_area(area, bytes);
  return save_machine(c, true);
}

std::string memory_summary() {
  return "copy video memory to or from a file of its exact size: B800 (32 "
         "KB), B000 (32 KB, mode " +
         mode_list(monochrome_layout) + "), A000 (64 KB) or, in modes " +
         mode_list(planar_layout) + ", one plane A000:0 to A000:3";
}

int run_adapter(const Command& c, const Args& a) {
  long value = 0;
  bool map_mask = !a.empty() && a[0] == "map-mask";
  if (!a.empty() && !map_mask && a[0] != "read-map")
    return usage_error(c, "map-mask or read-map expected");
  if (a.size() == 1 || a.size() > 2)
    return usage_error(c, "one value expected after " + a[0]);
  if (a.size() == 2 && !parse_number(a[1], 0, map_mask ? 15 : 3, &value))
    return usage_error(
        c, map_mask ? "the map mask is 0 to 15 (0x0 to 0xF), a bit per plane"
                    : "the read map is a plane, 0 to 3");
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    uint8_t mask = read_register(kSequencerIndexPort, kMapMaskRegister);
    printf("map mask: 0x%X (%s)\nread map: %u\n", mask,
           plane_list(mask).c_str(),
           read_register(kGraphicsIndexPort, kReadMapSelectRegister));
    return kSuccess;
  }
  if (map_mask)
    write_register(kSequencerIndexPort, kMapMaskRegister, uint8_t(value));
  else
    write_register(kGraphicsIndexPort, kReadMapSelectRegister, uint8_t(value));
  return save_machine(c, true);
}

}  // namespace pcsim
