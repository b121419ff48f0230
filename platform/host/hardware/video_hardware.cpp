// The attached machine's video hardware, at its fixed place.
#include "platform/host/hardware/video_hardware.h"

VideoHardware video_hardware;
