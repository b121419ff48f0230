// The modes for each packing of a PCX file, smallest first.

#include "tools/pcsim/commands/picture_mode.h"

#include "platform/host/video/video_layout.h"

namespace {

// Picks a video mode by scanning a constant table. No pair of bits and planes matches two rows, so
// the first match decides, and its modes are tried from the smallest screen up.
struct Packing {
  int bits_per_pixel;
  int lowest_planes, highest_planes;
  uint8_t modes[3];  // smallest screen first; 0 ends a shorter list
};

// A mode added here must be one that video_layout knows, since its answer is dereferenced.
constexpr Packing kPackings[] = {
    {1, 1, 1, {6, 17, 0}}, {2, 1, 1, {4, 5, 10}},   {4, 1, 1, {9, 14, 0}},
    {8, 1, 1, {19, 0, 0}}, {1, 2, 4, {13, 16, 18}},
};

}  // namespace

PictureFit choose_picture_mode(const PcxHeader& header, uint8_t* mode) {
  for (const Packing& packing : kPackings) {
    if (header.bits_per_pixel != packing.bits_per_pixel ||
        header.planes < packing.lowest_planes ||
        header.planes > packing.highest_planes)
      continue;
    for (uint8_t candidate : packing.modes) {
      if (candidate == 0) break;
      *mode = candidate;
      // Xmax and Ymax are last coordinates, not sizes: on a screen 320 wide, 319 fits and 320 does
      // not.
      const VideoLayout& layout = *video_layout(candidate);
      if (header.xmax < layout.width && header.ymax < layout.height)
        return PictureFit::kFits;
    }
    return PictureFit::kTooLarge;
  }
  // Here `mode` is left as the caller had it.
  return PictureFit::kNoPacking;
}

std::string packing_name(const PcxHeader& header) {
  std::string name = std::to_string(header.bits_per_pixel) +
                     (header.bits_per_pixel == 1 ? " bit" : " bits") +
                     " per pixel";
  if (header.planes != 1)
    name += " in " + std::to_string(header.planes) + " planes";
  return name;
}
