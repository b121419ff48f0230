// The picture's geometry in the window: the 4:3 frame of every screen
// size, the place at a whole scale and fitted, and the nearest pixels
// drawn, clipped where a fixed scale stands over the window's edge.
#include <gtest/gtest.h>

#include "tools/monitor/window_picture.h"

namespace {

TEST(WindowPicture, FramesEachScreenAsAMonitorShowedIt) {
  struct Case {
    PictureSize screen;
    PictureSize four_by_three;
  };
  const Case cases[] = {
      {{320, 200}, {320, 240}},  // modes 4, 5, 9, 13, 19
      {{640, 200}, {640, 480}},  // modes 6, 10, 14
      {{640, 350}, {640, 480}},  // mode 16
      {{640, 480}, {640, 480}},  // modes 17, 18
      {{640, 400}, {640, 480}},  // 80-column text
      {{320, 400}, {640, 480}},  // 40-column text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_size(c.screen, false), c.four_by_three)
        << c.screen.width << "x" << c.screen.height;
    EXPECT_EQ(frame_size(c.screen, true), c.screen);
  }
}

TEST(WindowPicture, PlacesThePictureCentredAtAScaleOrFitted) {
  struct Case {
    const char* name;
    PictureSize frame, window;
    int scale;
    PicturePlace place;
  };
  const Case cases[] = {
      {"scale 2, exact", {320, 240}, {640, 480}, 2, {0, 0, 640, 480}},
      {"scale 2 in a larger window",
       {320, 200},
       {700, 500},
       2,
       {30, 50, 640, 400}},
      {"scale 3 lowered to 2", {320, 240}, {700, 500}, 3, {30, 10, 640, 480}},
      {"scale 1 over the edge",
       {640, 480},
       {600, 400},
       1,
       {-20, -40, 640, 480}},
      {"fitted to a wide window",
       {320, 240},
       {1000, 480},
       0,
       {180, 0, 640, 480}},
      {"fitted to a tall window",
       {320, 240},
       {641, 1000},
       0,
       {0, 260, 641, 480}},
      {"fitted, square 320 x 200",
       {320, 200},
       {800, 800},
       0,
       {0, 150, 800, 500}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(place_picture(c.frame, c.window, c.scale), c.place) << c.name;
  EXPECT_EQ(fitting_scale({320, 240}, {960, 768}), 3);
  EXPECT_EQ(fitting_scale({640, 480}, {960, 768}), 1);
  EXPECT_EQ(fitting_scale({640, 480}, {300, 200}), 1);
}

TEST(WindowPicture, DrawsTheScreenPixelUnderEachWindowPixelsCentre) {
  // Two pixels by three rows, 3 bytes each: values 0 to 5 in red.
  std::vector<uint8_t> rgb(6 * 3);
  for (int v = 0; v < 6; ++v) {
    rgb[v * 3] = uint8_t(v);
    rgb[v * 3 + 1] = 0x10;
    rgb[v * 3 + 2] = 0x20;
  }
  std::vector<uint32_t> window;
  // Stretched to 4 x 5, at (1, 0) of a 6 x 5 window: columns 0 0 1 1, rows
  // under the centres of 0.5, 1.5 ... 4.5 of 5: 0 0 1 2 2.
  draw_window_nearest(rgb, {2, 3}, {1, 0, 4, 5}, {6, 5}, &window);
  const int rows[5] = {0, 0, 1, 2, 2};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      uint32_t expected = 0;
      if (x >= 1 && x < 5)
        expected = uint32_t(rows[y] * 2 + (x - 1) / 2) << 16 | 0x1020;
      EXPECT_EQ(window[y * 6 + x], expected) << x << "," << y;
    }
  // A place over the edges is cut to the window.
  draw_window_nearest(rgb, {2, 3}, {-2, -3, 4, 6}, {2, 2}, &window);
  EXPECT_EQ(window,
            (std::vector<uint32_t>{0x031020, 0x031020, 0x051020, 0x051020}));
}

}  // namespace
