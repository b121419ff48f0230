// Picture scaling: a box filter down, the nearest pixel up.
#include "platform/host/video/picture_scaling.h"

#include <cstddef>

// Scales by giving each output pixel a box of source pixels and averaging each channel over it.
// Neighbouring boxes share their integer edges, so scaling down uses every source pixel once: 5
// columns to 2 gives boxes of 2 and 3.
std::vector<uint8_t> scale_picture(const std::vector<uint8_t>& rgb, int width,
                                   int height, int out_width, int out_height) {
  std::vector<uint8_t> out(size_t(out_width) * out_height * 3);
  uint8_t* next = out.data();
  for (int oy = 0; oy < out_height; ++oy) {
    int y0 = int(long(oy) * height / out_height);
    int y1 = int(long(oy + 1) * height / out_height);
    // Scaling up can put both edges on one row: 2 rows to 4 gives edges 0, 0, 1, 1, 2. An empty
    // box would divide by zero.
    if (y1 == y0) y1 = y0 + 1;
    for (int ox = 0; ox < out_width; ++ox) {
      int x0 = int(long(ox) * width / out_width);
      int x1 = int(long(ox + 1) * width / out_width);
      if (x1 == x0) x1 = x0 + 1;
      unsigned sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c)
            sum[c] += rgb[(size_t(y) * width + x) * 3 + c];
      unsigned count = unsigned((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        *next++ = uint8_t((sum[c] + count / 2) / count);
    }
  }
  return out;
}
