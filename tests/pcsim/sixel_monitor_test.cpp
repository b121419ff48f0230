// The terminal monitor and `pcsim show` in an xterm that speaks sixel,
// under an X server of the test's own: at --scale 1 the screen appears in
// the terminal pixel for pixel as the screenshot has it (sixel colours are
// in whole percents, so each sample within 3 of the screenshot's); without
// it the picture fills the terminal in its proportions.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/x_server.h"

namespace {

// Runs two commands in turn, the live monitor and a single `show`, each in an xterm on a private
// Xvfb display, and waits for the machine's screen to turn up in a grab of the root window. The
// picture is drawn and saved as a PNG once; both commands read the same machine directory, so that
// one screenshot is the reference for both. For each command start() launches the xterm, import
// and shown_in() poll until the limit, and stop() ends it before the next one opens in the same
// corner.
constexpr int kLimitSeconds = 30;
constexpr int kTolerance = 3;

// The child replaces itself through exec_program, so only the parent reaches the return. A failed
// fork comes back as -1, which stop() accepts.
pid_t start(const std::vector<std::string>& args,
            const std::vector<std::string>& env, int output_fd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
    exec_program(args, env, "");
  }
  return pid;
}

// The guard matters: kill() with 0 signals the whole process group and with -1 every process it
// may reach. The wait reaps the child, so it is gone when this returns.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Whether `shot` is found in `screen` with its top left corner within the
// first `reach` pixels of each direction.
bool shown_in(const PngPicture& screen, const PngPicture& shot, int reach) {
  for (int oy = 0; oy < reach; ++oy)
    for (int ox = 0; ox < reach; ++ox) {
      // An offset where the shot would stick out is passed over, which also keeps screen.at()
      // within the grab.
      if (ox + shot.width > screen.width || oy + shot.height > screen.height)
        continue;
      bool same = true;
      for (int y = 0; y < shot.height && same; ++y)
        for (int x = 0; x < shot.width && same; ++x)
          for (int c = 0; c < 3 && same; ++c)
            same = std::abs(screen.at(ox + x, oy + y, c) - shot.at(x, y, c)) <=
                   kTolerance;
      if (same) return true;
    }
  return false;
}

bool tools_at_hand() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xterm", "/usr/bin/import",
                           "/usr/bin/xdotool"})
    if (access(tool, X_OK) != 0) return false;
  return true;
}

// A command in a 100 × 40 xterm that speaks sixel, on display `x`, for
// machine `m`, ended with the object.
class XtermRun {
 public:
  XtermRun(const XServer& x, const TestMachine& m,
           const std::vector<std::string>& command)
      : display_("DISPLAY=" + x.display()),
        root_(m.work_dir.path + "/root.png") {
    std::vector<std::string> args = {"/usr/bin/xterm",
                                     "-ti",
                                     "vt340",
                                     "-xrm",
                                     "XTerm*decTerminalID: vt340",
                                     "-xrm",
                                     "XTerm*numColorRegisters: 256",
                                     "-geometry",
                                     "100x40+0+0",
                                     "-e"};
    args.insert(args.end(), command.begin(), command.end());
    terminal_ = start(args, {display_, "PCSIM_MACHINE=" + m.machine_dir.path});
  }
  ~XtermRun() { stop(terminal_); }
  XtermRun(const XtermRun&) = delete;
  XtermRun& operator=(const XtermRun&) = delete;

  // Grabs the screen every half second until `seen` holds for a grab (true)
  // or the time is up (false).
  bool wait_for(const std::function<bool(const PngPicture&)>& seen) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      RunResult grab = run_program(
          {"/usr/bin/import", "-window", "root", root_}, "", {display_});
      PngPicture screen;
      if (grab.exit_code == 0 && read_png(root_, &screen) && seen(screen))
        return true;
    }
    return false;
  }

  // Makes the xterm's window `width` × `height` pixels.
  bool resize(int width, int height) {
    RunResult window = run_program({"/usr/bin/xdotool", "search", "--sync",
                                    "--pid", std::to_string(terminal_)},
                                   "", {display_}, "", kLimitSeconds * 1000);
    if (window.exit_code != 0 || window.out.empty()) return false;
    RunResult sized =
        run_program({"/usr/bin/xdotool", "windowsize",
                     window.out.substr(0, window.out.find('\n')),
                     std::to_string(width), std::to_string(height)},
                    "", {display_}, "", kLimitSeconds * 1000);
    return sized.exit_code == 0;
  }

 private:
  std::string display_, root_;
  pid_t terminal_ = -1;
};

// `pcsim show` left on the terminal for the time the test looks.
std::vector<std::string> show_and_wait() {
  return {"/bin/sh", "-c",
          std::string(BIN_DIR "/pcsim show; sleep ") +
              std::to_string(kLimitSeconds)};
}

TEST(SixelMonitor, AnXtermShowsTheScreenPixelForPixel) {
  if (!tools_at_hand()) GTEST_SKIP() << "no Xvfb, xterm, import or xdotool";
  TestMachine m;
  write_file(m.work_dir.path + "/SUNSET.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET.PCX"));
  m.pcsim({"mode", "4"});
  ASSERT_EQ(m.run({"viewpict", "SUNSET"}).exit_code, 0);
  std::string shot_path = m.work_dir.path + "/shot.png";
  m.pcsim({"screenshot", shot_path});
  PngPicture shot;
  ASSERT_TRUE(read_png(shot_path, &shot));

  XServer x("800x600x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  XtermRun monitor(
      x, m,
      {BIN_DIR "/pcsim", "monitor", "--terminal", "--square", "--scale", "1"});
  EXPECT_TRUE(monitor.wait_for([&](const PngPicture& screen) {
    return shown_in(screen, shot, 40);
  })) << "the screen never appeared in the xterm as the screenshot has it";
}

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

using Rgb = std::array<int, 3>;

bool same_colour(const PngPicture& p, int x, int y, const Rgb& rgb) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(p.at(x, y, c) - rgb[c]) > kTolerance) return false;
  return true;
}

// The box around every pixel of colour `rgb` in `screen`.
Box box_of(const PngPicture& screen, const Rgb& rgb) {
  int left = screen.width, top = screen.height, right = -1, bottom = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (same_colour(screen, x, y, rgb)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

TEST(SixelMonitor, TheMonitorAndShowFillAnXtermInProportion) {
  if (!tools_at_hand()) GTEST_SKIP() << "no Xvfb, xterm, import or xdotool";
  // A mode-4 screen framed by a line of colour 1 (cyan, found nowhere else
  // in the xterm), its inside in quarters of colours 0, 2, 3 and 2: the
  // frame gives the picture's place and size, the quarters its content.
  constexpr int kWidth = 320, kHeight = 200;
  constexpr Rgb kCyan = {0x55, 0xFF, 0xFF}, kMagenta = {0xFF, 0x55, 0xFF},
                kWhite = {0xFF, 0xFF, 0xFF}, kBlack = {0, 0, 0};
  TestMachine m;
  m.pcsim({"mode", "4"});
  std::vector<uint8_t> values;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool frame = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
      int quarter = (x >= kWidth / 2 ? 1 : 0) + (y >= kHeight / 2 ? 2 : 0);
      const uint8_t quarters[4] = {0, 2, 3, 2};
      values.push_back(frame ? 1 : quarters[quarter]);
    }
  m.draw(values, kWidth, kHeight);

  XServer x("1600x1200x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // The picture filled `width` wide or more and no wider than `widest`,
  // whole (each side of the frame seen at its middle), in the proportions
  // of `shown_height` to kWidth, with its quarters in place.
  auto filled = [&](XtermRun& run, int width, int widest, int shown_height) {
    Box box;
    PngPicture screen;
    bool seen = run.wait_for([&](const PngPicture& s) {
      box = box_of(s, kCyan);
      screen = s;
      return box.width >= width;
    });
    ASSERT_TRUE(seen) << "the picture is " << box.width << " pixels wide";
    EXPECT_LE(box.width, widest);
    EXPECT_NEAR(box.height, box.width * shown_height / kWidth, 2)
        << box.width << " x " << box.height;
    int right = box.left + box.width - 1, bottom = box.top + box.height - 1;
    int middle_x = box.left + box.width / 2,
        middle_y = box.top + box.height / 2;
    EXPECT_TRUE(same_colour(screen, box.left, middle_y, kCyan));
    EXPECT_TRUE(same_colour(screen, right, middle_y, kCyan));
    EXPECT_TRUE(same_colour(screen, middle_x, box.top, kCyan));
    EXPECT_TRUE(same_colour(screen, middle_x, bottom, kCyan));
    const Rgb quarters[4] = {kBlack, kMagenta, kWhite, kMagenta};
    for (int q = 0; q < 4; ++q) {
      int qx = box.left + box.width * (1 + 2 * (q % 2)) / 4;
      int qy = box.top + box.height * (1 + 2 * (q / 2)) / 4;
      EXPECT_TRUE(same_colour(screen, qx, qy, quarters[q]))
          << "quarter " << q << " at " << qx << ", " << qy;
    }
  };
  // 100 × 40 cells of 6 × 13 pixels, 600 × 520: the monitor's 4:3 (320 ×
  // 240) and show's screenshot proportions (320 × 200) fill the width.
  {
    SCOPED_TRACE("monitor");
    XtermRun monitor(x, m, {BIN_DIR "/pcsim", "monitor", "--terminal"});
    filled(monitor, 500, 600, 240);
    // Made 1400 × 1000, the xterm shows sixel pictures up to 1000 × 1000
    // pixels (its default largest, which it tells when asked): the picture
    // grows to that and no further.
    ASSERT_TRUE(monitor.resize(1400, 1000));
    filled(monitor, 900, 1000, 240);
  }
  {
    SCOPED_TRACE("show");
    XtermRun show(x, m, show_and_wait());
    filled(show, 500, 600, kHeight);
  }
}

}  // namespace
