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

#include "platform/host/run/key_delivery.h"
#include "platform/host/run/machine_peek.h"
#include "platform/host/services/us_keyboard.h"
#include "platform/host/storage/machine_directory.h"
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
volatile sig_atomic_t resized = 0;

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

// What the machine's files are now, and which directory holds them (one
// removed or made anew): a change to any of them redraws.
std::string file_stamps(const std::string& directory) {
  struct stat info;
  std::string stamps =
      stat(directory.c_str(), &info) == 0 ? std::to_string(info.st_ino) : "-";
  for (const char* name : {"state", "published", "settings"}) {
    if (stat((directory + "/" + name).c_str(), &info) != 0) {
      stamps += ";-";
      continue;
    }
    stamps += ";" + std::to_string(info.st_ino) + "," +
              std::to_string(info.st_mtim.tv_sec) + "." +
              std::to_string(info.st_mtim.tv_nsec);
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

// The whole frame: a title line, then the screen below it.
std::string frame(const Machine& m, const std::string& directory,
                  const MonitorOptions& options, const PixelTerminal& terminal,
                  const std::string& encoder, const winsize& size,
                  const std::string& note) {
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
  if (terminal.protocol != PixelProtocol::kNone) {
    PixelSize shown =
        options.scale > 0
            ? PixelSize{width * options.scale, shown_height * options.scale}
            : fill_size(width, shown_height, pixel_room(terminal, size, rows),
                        terminal.protocol);
    std::string picture;
    if (pixel_picture(encoder, rgb, width, height, shown, terminal.protocol,
                      &picture))
      return out + "\x1b[J" + picture;
  }
  return out +
         half_block_picture(rgb, width, height, shown_height, rows, size.ws_col,
                            false) +
         "\x1b[J";
}

// The frame of a machine that cannot be shown: why, and nothing of the
// screen last shown (a picture in kitty's protocol stays until deleted).
std::string notice_frame(const std::string& why, PixelProtocol protocol) {
  return std::string(protocol == PixelProtocol::kKitty ? "\x1b_Ga=d\x1b\\"
                                                       : "") +
         "\x1b[H\x1b[0m" + why + " (Ctrl-] ends)\x1b[K\r\n\x1b[J";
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
      bool delivered = deliver_keys(&pcsim::session(), &pcsim::session_host(),
                                    pending_, &error);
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
  // A machine not used yet is watched from its start.
  if (!make_machine_directory(directory, error)) return false;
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
  std::string typed, encoder;
  PixelTerminal terminal =
      ask_pixel_terminal(STDIN_FILENO, STDOUT_FILENO, &typed);
  if (terminal.protocol != PixelProtocol::kNone) {
    encoder = pixel_encoder("monitor");
    if (encoder.empty()) terminal.protocol = PixelProtocol::kNone;
  }
  write_all(kEnter);

  Machine& m = pcsim::session();
  KeySender sender;
  // `unshown`: why the machine cannot be shown, "" while it is.
  std::string stamps, note, unshown;
  bool end = false, redraw = true;
  while (!ending && !end) {
    if (sender.step(&note)) redraw = true;
    std::string now = file_stamps(directory);
    if (now != stamps || resized || redraw) {
      if (resized && terminal.protocol == PixelProtocol::kSixel)
        ask_largest_picture(STDIN_FILENO, STDOUT_FILENO, &terminal, &typed);
      stamps = now;
      resized = 0;
      redraw = false;
      std::string why;
      if (machine_peek(directory, &m, &pcsim::session_host(), &why)) {
        // A directory made again is announced to again.
        if (!unshown.empty()) {
          if (announced >= 0) close(announced);
          announced = monitor_announce(directory);
        }
        unshown.clear();
        winsize size = {};
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
        if (size.ws_row == 0 || size.ws_col == 0) size = {24, 80, 0, 0};
        write_all(frame(m, directory, options, terminal, encoder, size, note));
      } else {
        unshown = why;
        write_all(notice_frame(why, terminal.protocol));
      }
    }
    if (!typed.empty()) {
      sender.add(keys_of(typed, &end));
      typed.clear();
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, kLookMilliseconds) <= 0) continue;
    char bytes[64];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    // Keys for a machine that is not shown go nowhere: a delivery would
    // make a removed machine anew.
    std::vector<uint16_t> keys = keys_of(std::string(bytes, size_t(got)), &end);
    if (unshown.empty()) sender.add(keys);
  }
  write_all(kLeave);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (announced >= 0) close(announced);
  *error = unshown;
  return unshown.empty();
}
