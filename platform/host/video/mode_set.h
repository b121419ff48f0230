// A mode set as the BIOS makes it, on a machine that need not be attached:
// the BIOS video service's (platform/bios_video.h) and a machine's at power
// on.
#ifndef PLATFORM_HOST_VIDEO_MODE_SET_H_
#define PLATFORM_HOST_VIDEO_MODE_SET_H_

#include <stdint.h>

#include "platform/host/machine/machine.h"

// Sets `mode` on `m`: page 0, every cursor at the top left in the mode's
// shape, video memory cleared (text memory to blanks in attribute 07h in
// the text modes), all planes written and plane 0 read, and the mode's
// default palette. A mode the machine does not have changes nothing.
void video_set_mode(Machine* m, uint8_t mode);

#endif  // PLATFORM_HOST_VIDEO_MODE_SET_H_
