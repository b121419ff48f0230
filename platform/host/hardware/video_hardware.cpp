// The attached machine's video hardware, at its fixed place: aligned to a
// host page, so that each 4-KB page of video memory is one page of the
// host's.
#include "platform/host/hardware/video_hardware.h"

alignas(4096) VideoHardware video_hardware;
