// The BIOS mode set on a machine's video hardware and palettes.
#include "platform/host/video/mode_set.h"

#include <string.h>

#include "platform/host/video/palette.h"
#include "platform/host/video/video_layout.h"

// Brings a machine's BIOS video state, video memory, plane registers and palette to the starting
// state of a mode. The layout is looked up first, so an unknown mode returns before anything is
// written.
void video_set_mode(Machine* m, uint8_t mode) {
  const VideoLayout* layout = video_layout(mode);
  if (!layout) return;
  BiosVideoState& video = m->video;
  video.mode = mode;
  video.active_page = 0;
  for (uint16_t& position : video.cursor_position) position = 0;
  video.cursor_shape = layout->cursor_shape;
  AdapterState& adapter = m->adapter;
  memset(adapter.planes, 0, sizeof adapter.planes);
  if (layout->text) {
    // Cells are character and attribute pairs. A zero attribute would give foreground and
    // background the same value, hiding characters stored later without one.
    for (size_t i = 0; i < sizeof adapter.text_memory; i += 2) {
      adapter.text_memory[i] = ' ';
      adapter.text_memory[i + 1] = 0x07;
    }
  } else {
    memset(adapter.text_memory, 0, sizeof adapter.text_memory);
  }
  adapter.map_mask = 0x0F;
  adapter.read_map_select = 0;
  m->palette = default_palette(mode);
}
