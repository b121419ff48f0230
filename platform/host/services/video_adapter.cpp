// The adapter's byte ports as the seam calls them, on the hardware model
// (platform/host/hardware/cpu_video.h); video memory and word outputs are
// inline there.
#include "platform/video_adapter.h"

void port_write_byte(uint16_t port, uint8_t value) {
  cpu_video::port_write(port, value);
}

uint8_t port_read_byte(uint16_t port) { return cpu_video::port_read(port); }
