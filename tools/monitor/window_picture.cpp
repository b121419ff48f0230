// The picture's geometry in the monitor's window, and its nearest-pixel
// drawing.
#include "tools/monitor/window_picture.h"

#include <algorithm>

// Works out the picture's size and place in the window and fills the window's pixels from the
// screen's. The frame computed here feeds fitting_scale and place_picture, whose result
// draw_window_nearest paints. All of it is integer arithmetic without shared state, and the
// divisions need sizes above zero.
PictureSize frame_size(PictureSize screen, bool square) {
  if (square) return screen;
  int width = screen.width;
  while (width * 3 < screen.height * 4) width += screen.width;
  return {width, width * 3 / 4};
}

PicturePlace place_picture(PictureSize frame, PictureSize window, int scale) {
  int width, height;
  if (scale > 0) {
    // Scale 3 of a 640 × 480 frame in 1300 × 1000 drops to 2, giving 1280 × 960 at (10, 20).
    while (scale > 1 && (scale * frame.width > window.width ||
                         scale * frame.height > window.height))
      --scale;
    width = scale * frame.width;
    height = scale * frame.height;
  } else if (long(window.width) * frame.height <=
             long(window.height) * frame.width) {
    width = window.width;
    height = int(long(window.width) * frame.height / frame.width);
  } else {
    height = window.height;
    width = int(long(window.height) * frame.width / frame.height);
  }
  // Negative when a frame at scale 1 is larger than the window, which centres the overhang.
  return {(window.width - width) / 2, (window.height - height) / 2, width,
          height};
}

int fitting_scale(PictureSize frame, PictureSize room) {
  return std::max(
      1, std::min(room.width / frame.width, room.height / frame.height));
}

void draw_window_nearest(const std::vector<uint8_t>& rgb, PictureSize screen,
                         PicturePlace place, PictureSize window_size,
                         std::vector<uint32_t>* window) {
  window->assign(size_t(window_size.width) * window_size.height, 0);
  // The picture may stand over the window's edges at a fixed scale.
  const int left = std::max(0, place.x),
            right = std::min(window_size.width, place.x + place.width);
  const int top = std::max(0, place.y),
            bottom = std::min(window_size.height, place.y + place.height);
  // Columns map alike in every row, so they are worked out once.
  std::vector<int> source_x(std::max(0, right - left));
  for (int x = left; x < right; ++x)
    source_x[x - left] =
        int((2L * (x - place.x) + 1) * screen.width / (2L * place.width));
  for (int y = top; y < bottom; ++y) {
    // With 200 rows shown as 480, y offset 2 gives 5 · 200 / 960 = 1, and the last, 479, gives
    // 199, so the row stays inside the screen.
    int sy =
        int((2L * (y - place.y) + 1) * screen.height / (2L * place.height));
    const uint8_t* row = rgb.data() + size_t(sy) * screen.width * 3;
    uint32_t* out = window->data() + size_t(y) * window_size.width;
    for (int x = left; x < right; ++x) {
      const uint8_t* p = row + source_x[x - left] * 3;
      out[x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
}
