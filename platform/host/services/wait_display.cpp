// The wait display: the screen as half blocks on the alternate screen of
// the program's terminal, for the length of one key wait.
#include "platform/host/services/wait_display.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/machine_peek.h"
#include "platform/host/video/half_block_picture.h"
#include "platform/host/video/screen_image.h"
#include "platform/host/video/video_layout.h"

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[?1049l\x1b[?25h";

volatile sig_atomic_t shown = 0;
volatile sig_atomic_t resized = 0;

void on_resize(int) { resized = 1; }

bool write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote =
        write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}

bool in_foreground(int fd) {
  pid_t group = tcgetpgrp(fd);
  return group >= 0 && group == getpgrp();
}

// Draws the screen to fit the terminal; false when it cannot be drawn.
bool draw() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0)
    return false;
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  if (!render_screen_rgb(*machine, &rgb, &width, &height)) return false;
  // The 4:3 picture of the PC's monitor.
  return write_all(kEnter + half_block_picture(rgb, width, height,
                                               width * 3 / 4, size.ws_row,
                                               size.ws_col, false));
}

}  // namespace

bool wait_display_begin() {
  if (shown) {
    if (resized) {
      resized = 0;
      draw();
    }
    return true;
  }
  if (!machine->settings.wait_display || machine_host->directory.empty())
    return false;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
      !in_foreground(STDIN_FILENO) || !in_foreground(STDOUT_FILENO))
    return false;
  const VideoLayout* layout = video_layout(machine->video.mode);
  if (!layout || layout->text || monitor_watching(machine_host->directory))
    return false;
  static bool handler_installed = false;
  if (!handler_installed) {
    struct sigaction action = {};
    action.sa_handler = on_resize;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
    handler_installed = true;
  }
  shown = 1;
  resized = 0;
  draw();
  return true;
}

void wait_display_end() {
  if (!shown) return;
  shown = 0;
  // A program that lost the foreground leaves the terminal to its shell.
  if (in_foreground(STDOUT_FILENO)) write_all(kLeave);
}

void wait_display_end_on_signal() {
  if (!shown) return;
  shown = 0;
  (void)!write(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
}
