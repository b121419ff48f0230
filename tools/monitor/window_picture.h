// How the screen fills the monitor's window: the picture's size at scale 1
// (the 4:3 frame a monitor showed, or square pixels), its place in the
// window, and the window's pixels drawn from the screen without smearing.
//
// A screen of W × H pixels (render_screen_rgb's picture) has the frame
//   square: W × H;
//   4:3:    kW × kW·3/4, k the least whole number with kW·3/4 ≥ H, so
//           320 × 200 shows as 320 × 240, the 640-wide modes and 80-column
//           text as 640 × 480, 40-column text (320 × 400) as 640 × 480.
// In a window of w × h pixels the picture is pw × ph:
//   at scale N: N times the frame, N lowered while it does not fit
//               (never below 1);
//   else:       the largest of the frame's proportions that fits, pw = w
//               or ph = h, the other rounded down;
// at (ox, oy) = ((w − pw)/2, (h − ph)/2) rounded down, black around it.
// Window pixel (ox + i, oy + j) shows screen pixel
//   ((2i + 1)·W / (2pw), (2j + 1)·H / (2ph)), rounded down:
// the screen pixel under the window pixel's centre. At scale N with square
// pixels that is (i / N, j / N).
#ifndef TOOLS_MONITOR_WINDOW_PICTURE_H_
#define TOOLS_MONITOR_WINDOW_PICTURE_H_

#include <stdint.h>

#include <vector>

struct PictureSize {
  int width, height;
  bool operator==(const PictureSize&) const = default;
};

struct PicturePlace {
  int x, y, width, height;
  bool operator==(const PicturePlace&) const = default;
};

// The picture of a `screen` at scale 1.
PictureSize frame_size(PictureSize screen, bool square);

// Where the picture of `frame` goes in a `window`; `scale` 0 fills it.
PicturePlace place_picture(PictureSize frame, PictureSize window, int scale);

// The largest whole scale (at least 1) at which `frame` fits in `room`.
int fitting_scale(PictureSize frame, PictureSize room);

// Draws the window: `window` pixels of 0xRRGGBB, `window_size` of them row
// by row, the picture at `place` from `rgb` (3 bytes a pixel of a
// `screen`) as above, black elsewhere.
void draw_window_nearest(const std::vector<uint8_t>& rgb, PictureSize screen,
                         PicturePlace place, PictureSize window_size,
                         std::vector<uint32_t>* window);

#endif  // TOOLS_MONITOR_WINDOW_PICTURE_H_
