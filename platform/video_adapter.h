// Video memory and the adapter's I/O ports, reached directly as on the
// hardware. Offsets wrap within their 64-KB segment.
#ifndef PLATFORM_VIDEO_ADAPTER_H_
#define PLATFORM_VIDEO_ADAPTER_H_

#include <stdint.h>

// One byte of video memory at segment:offset (B000h, B800h or A000h). An
// address that holds no video memory reads as FFh and ignores writes.
uint8_t video_read(uint16_t segment, uint16_t offset);
void video_write(uint16_t segment, uint16_t offset, uint8_t value);
// `count` bytes of `value` from segment:offset on, and the `count` bytes of
// `bytes` from segment:offset on: the same as as many video_write calls in
// turn, the offset wrapping within the segment, with the checks of the
// segment and the adapter's write settings made once per call.
void video_fill(uint16_t segment, uint16_t offset, uint8_t value,
                uint16_t count);
void video_write_bytes(uint16_t segment, uint16_t offset, const uint8_t* bytes,
                       uint16_t count);
// `count` bytes from segment:offset on into `bytes`, as video_read reads
// them one at a time, the offset wrapping within the segment.
void video_read_bytes(uint16_t segment, uint16_t offset, uint8_t* bytes,
                      uint16_t count);

// Port output and input: the sequencer (3C4h/3C5h) and the graphics
// controller (3CEh/3CFh). A word output writes the low byte to `port` and
// the high byte to `port` + 1, as OUT DX,AX does.
void port_write_byte(uint16_t port, uint8_t value);
void port_write_word(uint16_t port, uint16_t value);
uint8_t port_read_byte(uint16_t port);

// On the virtual PC, video memory and the graphics controller's word output
// are defined inline, so that a caller's per-dot loop is optimised with
// them; a DOS build calls its backend's out-of-line instructions.
#ifdef PLATFORM_HOST
#include "platform/host/hardware/cpu_video.h"
#endif

#endif  // PLATFORM_VIDEO_ADAPTER_H_
