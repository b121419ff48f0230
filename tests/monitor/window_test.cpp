// The window monitor for real, on an X server of the test's own (Xvfb):
// the window's pixels, grabbed with ImageMagick's import, against `pcsim
// screenshot` mapped as tools/monitor/window_picture.h says, after each
// kind of change another process makes, with two monitors watching one
// machine; the text cursor blinking at its place and shape; keys typed in
// the window (xdotool) ending a WAIT KEY in another terminal and reaching
// the buffer with a PC keyboard's scan codes; Ctrl-Q ending the monitor;
// --smooth blending; a monitor and a waiting program outliving cp,
// truncate and dd on the state file.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/outside_writes.h"
#include "tests/support/png_reading.h"
#include "tests/support/pty_process.h"
#include "tests/support/run_program.h"
#include "tests/support/x_server.h"

namespace {

// Bounds on waits that a loaded machine may stretch; none is asserted.
constexpr auto kLimit = std::chrono::seconds(15);
const std::string kMonitor = BIN_DIR "/pcsim-monitor";
// Room for two windows of the largest picture, 1280 x 960, side by side:
// a grab takes the screen's pixels, so the windows must not overlap.
constexpr const char* kScreen = "2600x1000x24";
constexpr int kWindowSpacing = 1300;

bool before(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::steady_clock::now() < deadline;
}

void pause_a_little() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// An executable on the PATH, or "" when there is none.
std::string find_program(const std::string& name) {
  RunResult r = run_program({"/bin/sh", "-c", "command -v " + name});
  return r.exit_code == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

// Ends a process of the test's own and reaps it; its exit status, or 128 +
// the signal.
int end_process(pid_t pid, int signal_number) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, signal_number);
    waitpid(pid, &status, 0);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One of the X server's clients (xdotool, import) run on its display.
RunResult x_client(const XServer& x, std::vector<std::string> args) {
  args[0] = find_program(args[0]);
  return run_program(args, "", {"DISPLAY=" + x.display()}, "", 15000);
}

// One pcsim-monitor on machine `m`, with its window once it is mapped,
// moved to the top of the screen at `left`.
class Monitor {
 public:
  Monitor(const TestMachine& m, const XServer& x,
          const std::vector<std::string>& options, int left)
      : x_(x) {
    std::vector<std::string> args = {kMonitor};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0)
      exec_program(
          args,
          {"DISPLAY=" + x.display(), "PCSIM_MACHINE=" + m.machine_dir.path},
          m.work_dir.path);
    for (auto deadline = std::chrono::steady_clock::now() + kLimit;
         window_.empty() && running() && before(deadline); pause_a_little()) {
      RunResult r =
          x_client(x, {"xdotool", "search", "--all", "--onlyvisible", "--pid",
                       std::to_string(pid_), "--name", "pcsim monitor"});
      if (r.exit_code == 0) window_ = r.out.substr(0, r.out.find('\n'));
    }
    if (!window_.empty()) {
      EXPECT_EQ(x_client(x, {"xdotool", "windowmove", "--sync", window_,
                             std::to_string(left), "0"})
                    .exit_code,
                0);
    }
  }
  ~Monitor() {
    if (pid_ > 0) end_process(pid_, SIGKILL);
  }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // Its window's id; "" when it did not show one.
  const std::string& window() const { return window_; }
  bool running() { return waitpid(pid_, &status_, WNOHANG) == 0; }

  // Waits for the monitor to end: its exit status, or -1 after the limit.
  int wait_for_end() {
    for (auto deadline = std::chrono::steady_clock::now() + kLimit;
         before(deadline); pause_a_little())
      if (!running()) {
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_)
                                  : 128 + WTERMSIG(status_);
      }
    return -1;
  }

  // The window's pixels; false when they cannot be grabbed.
  bool grab(const std::string& file, PngPicture* picture) const {
    return x_client(x_, {"import", "-window", window_, "PNG24:" + file})
                   .exit_code == 0 &&
           read_png(file, picture) && picture->channels == 3;
  }

  std::string title() const {
    std::string name = x_client(x_, {"xdotool", "getwindowname", window_}).out;
    return name.substr(0, name.find('\n'));
  }

  // Types `keys` (xdotool's key names) into the window; false when they
  // could not all be sent.
  bool type(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"xdotool", "key", "--window", window_};
    args.insert(args.end(), keys.begin(), keys.end());
    return x_client(x_, args).exit_code == 0;
  }

 private:
  const XServer& x_;
  pid_t pid_ = -1;
  int status_ = 0;
  std::string window_;
};

struct Box {
  int x, y, width, height;
  bool holds(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// The window at a whole `scale` as the monitor's documentation maps the
// screenshot `shot` onto it: the frame (square, or 4:3 at the least whole
// multiple of the width that holds the rows) times the scale; window pixel
// (i, j) the screen pixel under its centre. The number of window pixels
// that differ, outside `skip` (in screen pixels), or -1 for a window of
// the wrong size.
long differences(const PngPicture& window, const PngPicture& shot, int scale,
                 bool square, Box skip = {0, 0, 0, 0}) {
  int frame_width = shot.width, frame_height = shot.height;
  if (!square) {
    while (frame_width * 3 < shot.height * 4) frame_width += shot.width;
    frame_height = frame_width * 3 / 4;
  }
  const int width = scale * frame_width, height = scale * frame_height;
  if (window.width != width || window.height != height) return -1;
  long differ = 0;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      int x = int((2L * i + 1) * shot.width / (2L * width));
      int y = int((2L * j + 1) * shot.height / (2L * height));
      if (skip.holds(x, y)) continue;
      for (int c = 0; c < 3; ++c)
        if (window.at(i, j, c) != shot.at(x, y, c)) {
          ++differ;
          break;
        }
    }
  return differ;
}

struct Watcher {
  std::unique_ptr<Monitor> monitor;
  int scale;
  bool square;
};

// Waits for every watcher's window to show `m`'s screenshot; the
// differences each window had at its last look, 0 for every window that
// came to show it.
std::vector<long> wait_for_screen(const TestMachine& m,
                                  const std::vector<Watcher>& watchers,
                                  Box skip = {0, 0, 0, 0}) {
  const std::string shot_file = m.work_dir.path + "/shot.png";
  m.pcsim({"screenshot", shot_file});
  PngPicture shot;
  EXPECT_TRUE(read_png(shot_file, &shot) && shot.channels == 3);
  std::vector<long> left(watchers.size(), -2);
  for (size_t i = 0; i < watchers.size(); ++i) {
    const Watcher& w = watchers[i];
    const std::string file = m.work_dir.path + "/window.png";
    for (auto deadline = std::chrono::steady_clock::now() + kLimit;
         left[i] != 0 && before(deadline); pause_a_little()) {
      PngPicture window;
      if (w.monitor->grab(file, &window))
        left[i] = differences(window, shot, w.scale, w.square, skip);
    }
  }
  return left;
}

// Text cells with every character and attribute somewhere, for a text
// mode's video memory (32 KB, page 0 first).
std::string text_cells() {
  std::string memory(0x8000, '\0');
  for (int cell = 0; cell < 80 * 25; ++cell) {
    memory[cell * 2] = char(0x20 + cell % 0x5F);
    memory[cell * 2 + 1] = char(cell * 7 % 0x80);
  }
  return memory;
}

// True once `program` waits for a key (it holds the lock of the machine
// directory's `waiting` file); false when it ended first or after the
// limit.
bool program_waits(const TestMachine& m, PtyProcess& program) {
  for (auto deadline = std::chrono::steady_clock::now() + kLimit;
       program.running() && before(deadline); pause_a_little()) {
    int fd = open((m.machine_dir.path + "/waiting").c_str(), O_RDONLY);
    bool waits =
        fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) close(fd);
    if (waits) return true;
  }
  return false;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (find_program(tool).empty())
        GTEST_SKIP() << tool << " is not installed";
    x_ = std::make_unique<XServer>(kScreen);
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
  }

  // A monitor on the test's machine, its window shown.
  std::unique_ptr<Monitor> watch(const std::vector<std::string>& options) {
    auto monitor = std::make_unique<Monitor>(m_, *x_, options,
                                             kWindowSpacing * watching_++);
    EXPECT_FALSE(monitor->window().empty()) << "no window";
    return monitor;
  }

  TestMachine m_;
  std::unique_ptr<XServer> x_;
  int watching_ = 0;  // monitors started
};

TEST_F(Window, ShowsEveryKindOfChangePixelForPixel) {
  m_.pcsim({"mode", "19"});
  std::vector<Watcher> watchers;
  watchers.push_back({watch({"--scale", "2", "--square"}), 2, true});
  watchers.push_back({watch({"--scale", "2"}), 2, false});
  ASSERT_FALSE(watchers[0].monitor->window().empty() ||
               watchers[1].monitor->window().empty());
  EXPECT_EQ(watchers[0].monitor->title(),
            "pcsim monitor \u2014 " + m_.machine_dir.path + " (mode 19)");

  const std::string cells = m_.work_dir.path + "/cells.bin";
  write_file(cells, text_cells());
  auto draw = [&](int mode) {
    const GraphicsMode& g = graphics_mode(mode);
    m_.draw(test_pattern(g), g.width, g.height);
  };
  struct Step {
    const char* change;
    std::function<void()> make;
    bool text = false;
  };
  const Step steps[] = {
      {"a draw in mode 19", [&] { draw(19); }},
      {"a palette change",
       [&] {
         m_.pcsim({"palette", "set", "7", "250", "128", "3"});
       }},
      {"a mode set",
       [&] {
         m_.pcsim({"mode", "13"});
       }},
      {"a draw in mode 13", [&] { draw(13); }},
      {"a palette change in mode 13",
       [&] {
         m_.pcsim({"palette", "set", "4", "0", "255", "0"});
       }},
      {"mode 4, drawn",
       [&] {
         m_.pcsim({"mode", "4"});
         draw(4);
       }},
      {"mode 6, drawn",
       [&] {
         m_.pcsim({"mode", "6"});
         draw(6);
       }},
      {"mode 16 (640 x 350), drawn",
       [&] {
         m_.pcsim({"mode", "16"});
         draw(16);
       }},
      {"mode 18 (640 x 480), drawn",
       [&] {
         m_.pcsim({"mode", "18"});
         draw(18);
       }},
      {"80-column text",
       [&] {
         m_.pcsim({"mode", "3"});
         m_.pcsim({"memory", "load", "B800", cells});
       },
       true},
      {"40-column text",
       [&] {
         m_.pcsim({"mode", "1"});
         m_.pcsim({"memory", "load", "B800", cells});
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    // The cursor blinks in the text modes: its cell, at 0, 0, is left out
    // here and looked at in a test of its own.
    Box cursor = step.text ? Box{0, 0, 8, 16} : Box{0, 0, 0, 0};
    std::vector<long> left = wait_for_screen(m_, watchers, cursor);
    EXPECT_EQ(left[0], 0) << "square pixels";
    EXPECT_EQ(left[1], 0) << "4:3";
  }
  EXPECT_EQ(watchers[1].monitor->title(),
            "pcsim monitor \u2014 " + m_.machine_dir.path + " (mode 1)");
}

TEST_F(Window, TheTextCursorBlinksAtItsPlaceAndShape) {
  // A blank cell, yellow on blue, under the cursor at row 5, column 10.
  std::string memory(0x8000, '\0');
  memory[(5 * 80 + 10) * 2] = ' ';
  memory[(5 * 80 + 10) * 2 + 1] = 0x1E;
  const std::string cells = m_.work_dir.path + "/cells.bin";
  write_file(cells, memory);
  m_.pcsim({"mode", "3"});
  m_.pcsim({"memory", "load", "B800", cells});
  m_.pcsim({"cursor", "5", "10"});
  // Lines 2 and 3 of the 8 the colour modes count: glyph rows 4 to 7.
  m_.pcsim({"cursor-shape", "2", "3"});
  std::unique_ptr<Monitor> monitor = watch({"--scale", "1", "--square"});
  ASSERT_FALSE(monitor->window().empty());
  std::vector<Watcher> watchers;
  watchers.push_back({std::move(monitor), 1, true});
  const Box cell = {80, 80, 8, 16};
  ASSERT_EQ(wait_for_screen(m_, watchers, cell)[0], 0)
      << "the rest of the screen";

  // Over a few blinks the cell shows both ways: as the screenshot, and
  // with rows 4 to 7 in yellow; never anything else.
  bool seen_on = false, seen_off = false;
  for (auto deadline = std::chrono::steady_clock::now() + kLimit;
       !(seen_on && seen_off) && before(deadline); pause_a_little()) {
    PngPicture window;
    if (!watchers[0].monitor->grab(m_.work_dir.path + "/window.png", &window))
      continue;
    bool on = true, off = true;
    for (int y = cell.y; y < cell.y + cell.height; ++y)
      for (int x = cell.x; x < cell.x + cell.width; ++x) {
        bool yellow = window.at(x, y, 0) == 0xFF &&
                      window.at(x, y, 1) == 0xFF && window.at(x, y, 2) == 0x55;
        bool blue = window.at(x, y, 0) == 0 && window.at(x, y, 1) == 0 &&
                    window.at(x, y, 2) == 0xAA;
        bool cursor_row = y >= cell.y + 4 && y < cell.y + 8;
        on = on && (cursor_row ? yellow : blue);
        off = off && blue;
      }
    EXPECT_TRUE(on || off) << "the cursor's cell shows something else";
    seen_on = seen_on || on;
    seen_off = seen_off || off;
  }
  EXPECT_TRUE(seen_on) << "the cursor never showed";
  EXPECT_TRUE(seen_off) << "the cursor never blinked";
}

// With --smooth the stripes keep their colours inside and blend at their
// edges, where the nearest pixels would jump from one to the other.
TEST_F(Window, SmoothBlendsNeighbouringPixels) {
  m_.pcsim({"mode", "19"});
  std::vector<uint8_t> stripes;  // 10 pixels of blue, 10 of white, ...
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) stripes.push_back(x / 10 % 2 ? 15 : 1);
  m_.draw(stripes, 320, 200);
  std::unique_ptr<Monitor> monitor =
      watch({"--smooth", "--scale", "2", "--square"});
  ASSERT_FALSE(monitor->window().empty());
  auto is = [](const PngPicture& p, int x, int y, uint8_t r, uint8_t g,
               uint8_t b) {
    return p.at(x, y, 0) == r && p.at(x, y, 1) == g && p.at(x, y, 2) == b;
  };
  PngPicture window;
  bool inside = false;
  for (auto deadline = std::chrono::steady_clock::now() + kLimit;
       !inside && before(deadline); pause_a_little())
    inside = monitor->grab(m_.work_dir.path + "/window.png", &window) &&
             window.width == 640 && window.height == 400 &&
             is(window, 10, 200, 0, 0, 0xAA) &&
             is(window, 30, 200, 0xFF, 0xFF, 0xFF);
  ASSERT_TRUE(inside) << "the stripes' colours do not show";
  int blended = 0;
  for (int x = 16; x < 24; ++x)
    if (!is(window, x, 200, 0, 0, 0xAA) &&
        !is(window, x, 200, 0xFF, 0xFF, 0xFF))
      ++blended;
  EXPECT_GT(blended, 0) << "no blend at the stripes' edge";
}

// A machine that cannot be read is not shown: the title says why and the
// window holds the reason's text alone, light grey on black, until the
// machine can be read again.
TEST_F(Window, AMachineThatCannotBeReadIsSaidSoAndNotShown) {
  m_.pcsim({"mode", "19"});
  const GraphicsMode& g = graphics_mode(19);
  m_.draw(test_pattern(g), g.width, g.height);
  std::vector<Watcher> watchers;
  watchers.push_back({watch({"--scale", "1", "--square"}), 1, true});
  ASSERT_FALSE(watchers[0].monitor->window().empty());
  ASSERT_EQ(wait_for_screen(m_, watchers)[0], 0);
  const Monitor& monitor = *watchers[0].monitor;
  const std::string dir = m_.machine_dir.path;
  const std::string state = read_file(dir + "/state");

  const struct {
    const char* change;
    std::function<void()> make;
    std::string says;
  } changes[] = {
      {"a damaged state", [&] { write_file(dir + "/state", "damaged"); },
       dir + "/state: not a machine state file"},
      {"the directory removed", [&] { std::filesystem::remove_all(dir); },
       "the machine directory " + dir + " is gone"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    c.make();
    const std::string title = "pcsim monitor \u2014 " + c.says;
    long text = 0, other = -1;
    for (auto deadline = std::chrono::steady_clock::now() + kLimit;
         !(text > 0 && other == 0) && before(deadline); pause_a_little()) {
      PngPicture window;
      if (monitor.title() != title ||
          !monitor.grab(m_.work_dir.path + "/window.png", &window))
        continue;
      text = other = 0;
      for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
          int r = window.at(x, y, 0);
          bool grey = r == 0xAA && window.at(x, y, 1) == 0xAA &&
                      window.at(x, y, 2) == 0xAA;
          bool black =
              r == 0 && window.at(x, y, 1) == 0 && window.at(x, y, 2) == 0;
          text += grey;
          other += !grey && !black;
        }
    }
    EXPECT_EQ(monitor.title(), title);
    EXPECT_GT(text, 0) << "no reason shown";
    EXPECT_EQ(other, 0) << "the screen still shows";
    std::filesystem::create_directories(dir);
    write_file(dir + "/state", state);
    EXPECT_EQ(wait_for_screen(m_, watchers)[0], 0) << "not shown again";
  }
}

TEST_F(Window, KeysTypedInTheWindowEndAWaitKeyAndReachTheBuffer) {
  write_file(m_.work_dir.path + "/SUNSET19.PCX",
             read_file(std::string(SOURCE_DIR) + "/samples/SUNSET19.PCX"));
  m_.pcsim({"mode", "19"});
  std::unique_ptr<Monitor> monitor = watch({"--scale", "1"});
  ASSERT_FALSE(monitor->window().empty());

  // viewpict waits in a terminal of its own for the key typed in the window.
  PtyProcess viewpict({"viewpict", "WAIT", "KEY", "SUNSET19"},
                      {"PCSIM_MACHINE=" + m_.machine_dir.path},
                      m_.work_dir.path, 24, 80, false, 30);
  ASSERT_TRUE(program_waits(m_, viewpict)) << viewpict.finish().output;

  EXPECT_TRUE(monitor->type({"q"}));
  PtyResult r = viewpict.finish();
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(r.timed_out) << "the key did not end the wait";

  // With no program waiting the keys go into the buffer, after the q that
  // WAIT KEY left there, with the words of a PC's keyboard.
  EXPECT_TRUE(
      monitor->type({"Up", "Down", "Left", "Right", "F1", "F10", "F11", "F12",
                     "shift+a", "7", "Return", "Escape", "BackSpace", "Tab"}));
  const std::vector<std::string> expected = {
      "1071", "4800", "5000", "4B00", "4D00", "3B00", "4400", "8500",
      "8600", "1E41", "0837", "1C0D", "011B", "0E08", "0F09"};
  std::vector<std::string> words;
  for (auto deadline = std::chrono::steady_clock::now() + kLimit;
       words.size() < expected.size() && before(deadline); pause_a_little()) {
    words.clear();
    std::string listed = m_.pcsim({"keys"}).out;
    for (size_t at = 0; at < listed.size(); at = listed.find('\n', at) + 1)
      words.push_back(listed.substr(at, 4));
  }
  EXPECT_EQ(words, expected);

  // The window is gone before xdotool lets go of Ctrl: that send fails.
  monitor->type({"ctrl+q"});
  EXPECT_EQ(monitor->wait_for_end(), 0) << "Ctrl-Q ends the monitor";
}

// Whatever is copied over the state file, cut from it or rewritten in it
// while a program waits and the window watches: the monitor lives on and
// comes to show the screen the program then saves whole.
TEST_F(Window, OutlivesOutsideWritesWhileAProgramWaits) {
  OutsideStates states;
  for (const OutsideWrite& write : kOutsideWrites) {
    SCOPED_TRACE(write.name);
    TestMachine m;
    write_file(m.work_dir.path + "/SUNSET19.PCX",
               read_file(std::string(SOURCE_DIR) + "/samples/SUNSET19.PCX"));
    m.pcsim({"mode", "19"});
    std::vector<Watcher> watchers;
    watchers.push_back(
        {std::make_unique<Monitor>(m, *x_,
                                   std::vector<std::string>{"--scale", "2"}, 0),
         2, false});
    ASSERT_FALSE(watchers[0].monitor->window().empty());
    PtyProcess viewpict({"viewpict", "WAIT", "KEY", "SUNSET19"},
                        {"PCSIM_MACHINE=" + m.machine_dir.path},
                        m.work_dir.path, 24, 80, false, 30);
    ASSERT_TRUE(program_waits(m, viewpict)) << viewpict.finish().output;
    make_outside_write(write, m, states);
    // Time for the monitor to look at what the write left.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::write(viewpict.master(), "x", 1), 1);
    PtyResult r = viewpict.finish();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(watchers[0].monitor->running());
    EXPECT_EQ(wait_for_screen(m, watchers)[0], 0);
    EXPECT_EQ(m.pcsim({"mode"}).out, "19\n");
  }
}

}  // namespace
