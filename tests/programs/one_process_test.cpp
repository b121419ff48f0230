// Both programs linked into one binary with one display library, run one
// after the other on an in-memory machine, in two modes, and then all over
// again: the viewer puts a picture on the screen and GRAFDUMP prints a
// window of it, and every run's screen and print are what that run's own
// command line asks for, whatever the runs before it set.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/host/video/screen_image.h"
#include "programs/rasterprint/start_up.h"
#include "programs/viewer/start_up.h"
#include "tests/support/memory_machine.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/raster_rows.h"
#include "tests/support/run_program.h"

namespace {

// A picture at (x, y) of the screen, its pixel values v(column, row).
struct Picture {
  int x, y, width, height;
  int value_count;  // values are (3 × column + 5 × row) mod this
  uint8_t value(int column, int row) const {
    return uint8_t((3 * column + 5 * row) % value_count);
  }
};

// One viewer run and one GRAFDUMP run, and what they must give.
struct Round {
  const char* what;
  uint8_t mode;
  int screen_width, screen_height, bits;
  Picture picture;
  const char* file;  // in the root of C:
  const char* viewer_tail;
  const char* dump_tail;
  int window_x_low, window_y_low, window_x_high, window_y_high;
  int column_copies;   // every column, as the ASPECT= ratio says
  int printer;         // 0..2
  uint8_t dot_unless;  // COLOR=-c: every colour but c prints
  uint8_t dot_only;    // COLOR=c: colour c alone prints
};

// clang-format off
const Round kRounds[] = {
    {.what = "mode 19, COLOR=-3 on printer 1",
     .mode = 19, .screen_width = 320, .screen_height = 200, .bits = 8,
     .picture = {.x = 8, .y = 30, .width = 48, .height = 12, .value_count = 6},
     .file = "A.PCX",
     .viewer_tail = " A",
     .dump_tail = " WINDOW=8,30,55,41 COLOR=-3",
     .window_x_low = 8, .window_y_low = 30,
     .window_x_high = 55, .window_y_high = 41,
     .column_copies = 1, .printer = 0, .dot_unless = 3, .dot_only = 0},
    {.what = "mode 4, columns doubled, COLOR=2 on printer 2",
     .mode = 4, .screen_width = 320, .screen_height = 200, .bits = 2,
     .picture = {.x = 16, .y = 5, .width = 64, .height = 10, .value_count = 4},
     .file = "B.PCX",
     .viewer_tail = " \\B.PCX",
     .dump_tail = " WINDOW=16,5,79,14 ASPECT=1,1,2,1 COLOR=2 PORT=2",
     .window_x_low = 16, .window_y_low = 5,
     .window_x_high = 79, .window_y_high = 14,
     .column_copies = 2, .printer = 1, .dot_unless = 0, .dot_only = 2},
};
// clang-format on

// The screen after the viewer: 0 everywhere but the picture.
std::vector<uint8_t> expected_screen(const Round& r) {
  std::vector<uint8_t> screen(size_t(r.screen_width) * r.screen_height, 0);
  const Picture& p = r.picture;
  for (int row = 0; row < p.height; ++row)
    for (int column = 0; column < p.width; ++column)
      screen[size_t(p.y + row) * r.screen_width + p.x + column] =
          p.value(column, row);
  return screen;
}

bool prints_dot(const Round& r, uint8_t value) {
  return r.dot_only != 0 ? value == r.dot_only : value != r.dot_unless;
}

// The printer bytes of the window: per screen row ESC "*b", the count, "W"
// and the dots, leftmost in bit 7, with one byte more than the dots fill.
std::string expected_print(const Round& r) {
  const std::vector<uint8_t> screen = expected_screen(r);
  std::string print;
  for (int y = r.window_y_low; y <= r.window_y_high; ++y) {
    std::vector<bool> dots;
    for (int x = r.window_x_low; x <= r.window_x_high; ++x)
      dots.insert(dots.end(), r.column_copies,
                  prints_dot(r, screen[size_t(y) * r.screen_width + x]));
    std::string data(dots.size() / 8 + 1, '\0');
    for (size_t k = 0; k < dots.size(); ++k)
      if (dots[k]) data[k / 8] = char(data[k / 8] | 0x80 >> (k % 8));
    print += raster_row(data);
  }
  return print;
}

void write_picture(const std::string& drive_c, const Round& r) {
  const Picture& p = r.picture;
  std::vector<uint8_t> pixels;
  for (int row = 0; row < p.height; ++row)
    for (int column = 0; column < p.width; ++column)
      pixels.push_back(p.value(column, row));
  write_file(drive_c + "/" + r.file, make_pcx(pixels, p.width, p.height, r.bits,
                                              uint16_t(p.x), uint16_t(p.y)));
}

TEST(OneProcess, BothProgramsRunInTurnAndAgain) {
  TempDir drive_c;
  for (const Round& r : kRounds) write_picture(drive_c.path, r);
  MemoryMachine pc(drive_c.path);
  for (int pass = 1; pass <= 2; ++pass) {
    for (const Round& r : kRounds) {
      SCOPED_TRACE(std::string(r.what) + ", pass " + std::to_string(pass));
      bios_set_video_mode(r.mode);
      pc.console_text.clear();
      for (std::string& bytes : pc.printer_bytes) bytes.clear();

      pc.set_command_tail(r.viewer_tail);
      EXPECT_EQ(pc.run(viewpict::viewer_main), 0);
      std::vector<uint8_t> screen;
      int width = 0, height = 0;
      ASSERT_TRUE(read_screen_pixels(pc.state(), &screen, &width, &height));
      EXPECT_TRUE(screen == expected_screen(r)) << "the screen";

      pc.set_command_tail(r.dump_tail);
      EXPECT_EQ(pc.run(grafdump::dump_main), 0);
      for (int printer = 0; printer < kPrinterCount; ++printer)
        EXPECT_TRUE(pc.printer_bytes[printer] ==
                    (printer == r.printer ? expected_print(r) : ""))
            << "printer " << printer + 1;
      EXPECT_EQ(pc.console_text, "") << "nothing shown";
    }
  }
}

}  // namespace
