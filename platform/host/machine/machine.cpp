// The current machine: attached by the process entry for a run, or by a
// test for an in-memory machine; and where a machine keeps its video
// hardware.
#include "platform/host/machine/machine.h"

Machine* machine = nullptr;

VideoHardwareSlot::VideoHardwareSlot()
    : own_(std::make_unique<VideoHardware>()),
      hardware_(*own_),
      adapter(hardware_.adapter),
      video(hardware_.video) {}

VideoHardwareSlot::VideoHardwareSlot(VideoHardware* place)
    : hardware_(*place), adapter(place->adapter), video(place->video) {}

VideoHardwareSlot::VideoHardwareSlot(const VideoHardwareSlot& other)
    : own_(std::make_unique<VideoHardware>(other.hardware_)),
      hardware_(*own_),
      adapter(hardware_.adapter),
      video(hardware_.video) {}

VideoHardwareSlot& VideoHardwareSlot::operator=(
    const VideoHardwareSlot& other) {
  if (&hardware_ != &other.hardware_) hardware_ = other.hardware_;
  return *this;
}
