// The terminal monitor: a loop that looks at the machine's files every
// kLookMilliseconds, redraws when they changed, and turns the bytes typed
// into key words for the machine.
#include "tools/pcsim/terminal/terminal_monitor.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/machine/key_delivery.h"
#include "platform/host/machine/machine_peek.h"
#include "platform/host/services/us_keyboard.h"
#include "platform/host/video/half_block_picture.h"
#include "platform/host/video/screen_image.h"
#include "platform/host/video/video_layout.h"
#include "tools/pcsim/session.h"
#include "tools/pcsim/terminal/pixel_picture.h"

namespace {

constexpr int kLookMilliseconds = 25;
constexpr uint8_t kCtrlRightBracket = 0x1D;  // ends the monitor
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeave[] = "\x1b[?1049l\x1b[?25h";

volatile sig_atomic_t ending = 0;
volatile sig_atomic_t resized = 1;

void on_end_signal(int) { ending = 1; }
void on_resize(int) { resized = 1; }

// The keys with no character by the escape sequences terminals send.
struct SequenceKey {
  const char* sequence;  // after ESC
  SpecialKey key;
};
constexpr SequenceKey kSequenceKeys[] = {
    {"[A", SpecialKey::kUp},      {"[B", SpecialKey::kDown},
    {"[C", SpecialKey::kRight},   {"[D", SpecialKey::kLeft},
    {"OA", SpecialKey::kUp},      {"OB", SpecialKey::kDown},
    {"OC", SpecialKey::kRight},   {"OD", SpecialKey::kLeft},
    {"[H", SpecialKey::kHome},    {"[F", SpecialKey::kEnd},
    {"[2~", SpecialKey::kInsert}, {"[3~", SpecialKey::kDelete},
    {"[5~", SpecialKey::kPageUp}, {"[6~", SpecialKey::kPageDown},
    {"OP", SpecialKey::kF1},      {"OQ", SpecialKey::kF2},
    {"OR", SpecialKey::kF3},      {"OS", SpecialKey::kF4},
    {"[15~", SpecialKey::kF5},    {"[17~", SpecialKey::kF6},
    {"[18~", SpecialKey::kF7},    {"[19~", SpecialKey::kF8},
    {"[20~", SpecialKey::kF9},    {"[21~", SpecialKey::kF10},
    {"[23~", SpecialKey::kF11},   {"[24~", SpecialKey::kF12},
};

// The key words of the bytes typed; `end` set by Ctrl-].
std::vector<uint16_t> keys_of(const std::string& bytes, bool* end) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t byte = uint8_t(bytes[i]);
    if (byte == kCtrlRightBracket) {
      *end = true;
      break;
    }
    if (byte == 0x1B && bytes.compare(i + 1, 2, "[?") == 0) {
      // A terminal's late answer to the question of what it speaks.
      size_t answer_end = bytes.find('c', i);
      if (answer_end != std::string::npos) {
        i = answer_end;
        continue;
      }
    }
    if (byte == 0x1B && i + 1 < bytes.size()) {
      bool known = false;
      for (const SequenceKey& s : kSequenceKeys) {
        size_t length = strlen(s.sequence);
        if (bytes.compare(i + 1, length, s.sequence) == 0) {
          keys.push_back(special_key_word(s.key));
          i += length;
          known = true;
          break;
        }
      }
      if (known) continue;
    }
    keys.push_back(key_word_for_byte(byte));
  }
  return keys;
}

// What the machine's files are now: a change to any of them redraws.
std::string file_stamps(const std::string& directory) {
  std::string stamps;
  for (const char* name : {"state", "published", "settings"}) {
    struct stat info;
    if (stat((directory + "/" + name).c_str(), &info) != 0) {
      stamps += "-;";
      continue;
    }
    stamps += std::to_string(info.st_ino) + "," +
              std::to_string(info.st_mtim.tv_sec) + "." +
              std::to_string(info.st_mtim.tv_nsec) + ";";
  }
  return stamps;
}

void write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote =
        write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += size_t(wrote);
  }
}

// The rows of the picture `rgb` stretched to `shown_height`, nearest row.
std::vector<uint8_t> stretch_rows(const std::vector<uint8_t>& rgb, int width,
                                  int height, int shown_height) {
  std::vector<uint8_t> out(size_t(width) * shown_height * 3);
  for (int y = 0; y < shown_height; ++y)
    memcpy(&out[size_t(y) * width * 3],
           &rgb[size_t(y * height / shown_height) * width * 3],
           size_t(width) * 3);
  return out;
}

// Each pixel `scale` times in both directions.
std::vector<uint8_t> scale_up(const std::vector<uint8_t>& rgb, int width,
                              int height, int scale) {
  std::vector<uint8_t> out(size_t(width) * scale * height * scale * 3);
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x)
      memcpy(&out[(size_t(y) * width * scale + x) * 3],
             &rgb[(size_t(y / scale) * width + x / scale) * 3], 3);
  return out;
}

// The whole frame: a title line, then the screen below it.
std::string frame(const Machine& m, const std::string& directory,
                  const MonitorOptions& options, PixelProtocol protocol,
                  const winsize& size, const std::string& note) {
  const VideoLayout* layout = video_layout(m.video.mode);
  std::string out = "\x1b[H\x1b[0m" + directory + ": mode " +
                    std::to_string(m.video.mode) + " (Ctrl-] ends)";
  if (!note.empty()) out += " " + note;
  out += "\x1b[K\r\n";
  int rows = std::max(int(size.ws_row) - 1, 1);
  if (layout->text) {
    const uint8_t* cells = layout_text_page(m, *layout, m.video.active_page);
    for (int row = 0; row < layout->rows && row < rows; ++row) {
      std::string line;
      for (int column = 0; column < layout->columns && column < size.ws_col;
           ++column) {
        uint8_t c = cells[(row * layout->columns + column) * 2];
        line += c >= 0x20 && c < 0x7F ? char(c) : ' ';
      }
      out += line + "\x1b[K\r\n";
    }
    return out + "\x1b[J";
  }
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  render_screen_rgb(m, &rgb, &width, &height);
  int shown_height = options.square ? height : width * 3 / 4;
  if (protocol != PixelProtocol::kNone && size.ws_xpixel > 0 &&
      size.ws_ypixel > 0) {
    int cell_height = std::max(1, size.ws_ypixel / size.ws_row);
    std::vector<uint8_t> shown =
        shown_height == height ? rgb
                               : stretch_rows(rgb, width, height, shown_height);
    int scale = options.scale;
    if (scale == 0)
      scale = std::max(1, std::min(size.ws_xpixel / width,
                                   (rows * cell_height) / shown_height));
    if (scale > 1) shown = scale_up(shown, width, shown_height, scale);
    return out + "\x1b[J" +
           pixel_picture(shown, width * scale, shown_height * scale, protocol);
  }
  return out +
         half_block_picture(rgb, width, height, shown_height, rows, size.ws_col,
                            false) +
         "\x1b[J";
}

// Keys on their way into the machine. A delivery waits while a run holds
// the machine without waiting for a key, so each is made by a child
// process of its own, one at a time, in the order typed, and the monitor
// goes on drawing meanwhile; the child's error comes back through a pipe.
class KeySender {
 public:
  // A delivery under way when the monitor ends goes on without it.
  void add(const std::vector<uint16_t>& keys) {
    pending_.insert(pending_.end(), keys.begin(), keys.end());
  }
  // Starts the next delivery when none is under way; true when the note
  // (the last delivery's error, or none) changed.
  bool step(std::string* note) {
    bool changed = false;
    if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == child_) {
      std::string error;
      char text[256];
      ssize_t got;
      while ((got = read(errors_, text, sizeof text)) > 0)
        error.append(text, size_t(got));
      close(errors_);
      child_ = -1;
      changed = error != *note;
      *note = error;
    }
    if (child_ > 0 || pending_.empty()) return changed;
    int fds[2];
    if (pipe(fds) != 0) return changed;
    child_ = fork();
    if (child_ == 0) {
      close(fds[0]);
      std::string error;
      bool delivered = deliver_keys(&pcsim::session(), pending_, &error);
      if (!delivered) (void)!write(fds[1], error.data(), error.size());
      _exit(delivered ? 0 : 1);
    }
    close(fds[1]);
    errors_ = fds[0];
    if (child_ < 0) {
      close(errors_);
      return changed;
    }
    pending_.clear();
    return changed;
  }

 private:
  std::vector<uint16_t> pending_;
  pid_t child_ = -1;
  int errors_ = -1;
};

}  // namespace

bool run_terminal_monitor(const std::string& directory,
                          const MonitorOptions& options, std::string* error) {
  termios saved;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
      tcgetattr(STDIN_FILENO, &saved) != 0) {
    *error =
        "the terminal monitor needs a terminal on standard input and output";
    return false;
  }
  int announced = monitor_announce(directory);
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON | ICRNL | INLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  struct sigaction action = {};
  action.sa_handler = on_end_signal;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal_number, &action, nullptr);
  action.sa_handler = on_resize;
  sigaction(SIGWINCH, &action, nullptr);
  PixelProtocol protocol = terminal_pixel_protocol(STDIN_FILENO, STDOUT_FILENO);
  write_all(kEnter);

  Machine& m = pcsim::session();
  KeySender sender;
  std::string stamps, note;
  bool end = false, redraw = true;
  while (!ending && !end) {
    if (sender.step(&note)) redraw = true;
    std::string now = file_stamps(directory);
    if (now != stamps || resized || redraw) {
      stamps = now;
      resized = 0;
      redraw = false;
      std::string why;
      if (machine_peek(directory, &m, &why)) {
        winsize size = {};
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
        if (size.ws_row == 0 || size.ws_col == 0) size = {24, 80, 0, 0};
        write_all(frame(m, directory, options, protocol, size, note));
      }
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, kLookMilliseconds) <= 0) continue;
    char bytes[64];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    sender.add(keys_of(std::string(bytes, size_t(got)), &end));
  }
  write_all(kLeave);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (announced >= 0) close(announced);
  return true;
}
