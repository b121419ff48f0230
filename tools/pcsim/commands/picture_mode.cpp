// The modes for each packing of a PCX file, smallest first.

#include "tools/pcsim/commands/picture_mode.h"

#include "platform/host/video/video_layout.h"

namespace {

struct Packing {
  int bits_per_pixel;
  int lowest_planes, highest_planes;
  uint8_t modes[3];  // smallest screen first; 0 ends a shorter list
  const char* name;
};

constexpr Packing kPackings[] = {
    {1, 1, 1, {6, 17, 0}, "1 bit per pixel"},
    {2, 1, 1, {4, 5, 10}, "2 bits per pixel"},
    {4, 1, 1, {9, 14, 0}, "4 bits per pixel"},
    {8, 1, 1, {19, 0, 0}, "8 bits per pixel"},
    {1, 2, 4, {13, 16, 18}, "1 bit per pixel in planes"},
};

std::string size_text(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

bool choose_picture_mode(const PcxHeader& header, uint8_t* mode,
                         std::string* why) {
  for (const Packing& packing : kPackings) {
    if (header.bits_per_pixel != packing.bits_per_pixel ||
        header.planes < packing.lowest_planes ||
        header.planes > packing.highest_planes)
      continue;
    std::string sizes;
    for (uint8_t candidate : packing.modes) {
      if (candidate == 0) break;
      const VideoLayout& layout = *video_layout(candidate);
      if (header.xmax < layout.width && header.ymax < layout.height) {
        *mode = candidate;
        return true;
      }
      sizes += (sizes.empty() ? "" : ", ") + std::string("mode ") +
               std::to_string(candidate) + " " +
               size_text(layout.width, layout.height);
    }
    *why = "a picture reaching " + size_text(header.xmax + 1, header.ymax + 1) +
           " at " + packing.name + " fits no mode (" + sizes + ")";
    return false;
  }
  *why = std::to_string(header.bits_per_pixel) + " bits per pixel in " +
         std::to_string(header.planes) + " planes: no mode is packed so";
  return false;
}
