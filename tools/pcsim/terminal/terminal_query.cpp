// Terminal queries: questions written together and closed by a request
// for the device attributes, which every terminal answers, in order, after
// the others; the answers picked out of what comes back.
#include "tools/pcsim/terminal/terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/storage/parse_integer.h"

namespace {

// How long a terminal may take to answer.
constexpr int kAnswerMilliseconds = 300;
constexpr size_t kLongestAnswer = 256;
// No terminal is wider or taller; it bounds a picture's memory.
constexpr int kLargestSide = 8192;

constexpr char kDeviceAttributes[] = "\x1b[c";
constexpr char kTextAreaPixels[] = "\x1b[14t";     // answer: ESC [ 4 ; H ; W t
constexpr char kLargestSixels[] = "\x1b[?2;1;0S";  // ESC [ ? 2 ; 0 ; W ; H S
constexpr int kSixelAttribute = 4;                 // in the device attributes

// The answers to a query, and what else came in.
struct Answers {
  bool attributes_seen = false;
  std::vector<int> attributes;
  int area_width = 0, area_height = 0;
  int largest_width = 0, largest_height = 0;
};

// The numbers of a control sequence's parameters ("4;520;600"); empty
// when one is not a number.
std::vector<int> parameters(std::string_view text) {
  std::vector<int> numbers;
  while (true) {
    size_t end = text.find(';');
    int value = 0;
    if (!parse_integer(text.substr(0, end), 5, 0, 65535, &value)) return {};
    numbers.push_back(value);
    if (end == std::string_view::npos) return numbers;
    text.remove_prefix(end + 1);
  }
}

// Where the control sequence at `start` (ESC [) ends, past its final
// byte; 0 when it is not complete in `bytes`.
size_t sequence_end(const std::string& bytes, size_t start) {
  for (size_t i = start + 2; i < bytes.size(); ++i) {
    unsigned char byte = bytes[i];
    if (byte >= 0x40 && byte <= 0x7E) return i + 1;
    if (byte < 0x20) return 0;
  }
  return 0;
}

// Sorts what came back into the answers and the rest (`typed`).
void sort_answers(const std::string& bytes, Answers* answers,
                  std::string* typed) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = bytes.compare(i, 2, "\x1b[") == 0 ? sequence_end(bytes, i) : 0;
    if (end == 0) {
      *typed += bytes[i++];
      continue;
    }
    std::string_view sequence(bytes.data() + i + 2, end - i - 2);
    char final_byte = sequence.back();
    sequence.remove_suffix(1);
    bool asked = sequence.starts_with('?');
    if (asked) sequence.remove_prefix(1);
    std::vector<int> numbers = parameters(sequence);
    if (asked && final_byte == 'c' && !numbers.empty()) {
      answers->attributes_seen = true;
      answers->attributes = numbers;
    } else if (asked && final_byte == 'S' && numbers.size() == 4 &&
               numbers[0] == 2 && numbers[1] == 0) {
      answers->largest_width = numbers[2];
      answers->largest_height = numbers[3];
    } else if (!asked && final_byte == 't' && numbers.size() == 3 &&
               numbers[0] == 4) {
      answers->area_height = numbers[1];
      answers->area_width = numbers[2];
    } else {
      typed->append(bytes, i, end - i);
    }
    i = end;
  }
}

// Whether `bytes` ends with a complete answer of device attributes.
bool ends_with_attributes(const std::string& bytes) {
  if (bytes.empty() || bytes.back() != 'c') return false;
  size_t start = bytes.rfind("\x1b[?");
  return start != std::string::npos &&
         bytes.find_first_not_of("0123456789;", start + 3) == bytes.size() - 1;
}

// Writes `question` and the request for the device attributes, and sorts
// what comes back until their answer; false when it did not come.
bool ask(int in, int out, const std::string& question, Answers* answers,
         std::string* typed) {
  termios saved;
  if (tcgetattr(in, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= ~(ICANON | ECHO);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(in, TCSANOW, &quiet);
  std::string asked = question + kDeviceAttributes;
  std::string bytes;
  if (write(out, asked.data(), asked.size()) == ssize_t(asked.size())) {
    pollfd fd = {in, POLLIN, 0};
    while (bytes.size() < kLongestAnswer && !ends_with_attributes(bytes) &&
           poll(&fd, 1, kAnswerMilliseconds) > 0) {
      char byte;
      if (read(in, &byte, 1) != 1) break;
      bytes += byte;
    }
  }
  tcsetattr(in, TCSANOW, &saved);
  std::string rest;
  sort_answers(bytes, answers, &rest);
  if (typed) *typed += rest;
  return answers->attributes_seen;
}

bool pixels_told(const winsize& size) {
  return size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 &&
         size.ws_row > 0;
}

}  // namespace

PixelTerminal ask_pixel_terminal(int in, int out, std::string* typed) {
  PixelTerminal terminal;
  winsize size = {};
  if (ioctl(out, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0)
    return terminal;
  const char* term = getenv("TERM");
  bool kitty =
      getenv("KITTY_WINDOW_ID") || (term && strcmp(term, "xterm-kitty") == 0);
  Answers answers;
  if (pixels_told(size)) {
    answers.area_width = size.ws_xpixel;
    answers.area_height = size.ws_ypixel;
    if (!kitty && !ask(in, out, "", &answers, typed)) return terminal;
  } else if (!ask(in, out, kTextAreaPixels, &answers, typed)) {
    return terminal;
  }
  terminal.cell_width = answers.area_width / size.ws_col;
  terminal.cell_height = answers.area_height / size.ws_row;
  if (terminal.cell_width == 0 || terminal.cell_height == 0) return terminal;
  if (kitty) {
    terminal.protocol = PixelProtocol::kKitty;
  } else if (std::find(answers.attributes.begin(), answers.attributes.end(),
                       kSixelAttribute) != answers.attributes.end()) {
    terminal.protocol = PixelProtocol::kSixel;
    ask_largest_picture(in, out, &terminal, typed);
  }
  return terminal;
}

void ask_largest_picture(int in, int out, PixelTerminal* terminal,
                         std::string* typed) {
  Answers answers;
  ask(in, out, kLargestSixels, &answers, typed);
  terminal->largest_width = answers.largest_width;
  terminal->largest_height = answers.largest_height;
}

PixelSize pixel_room(const PixelTerminal& terminal, const winsize& size,
                     int rows) {
  int cell_width = terminal.cell_width, cell_height = terminal.cell_height;
  if (pixels_told(size)) {
    cell_width = size.ws_xpixel / size.ws_col;
    cell_height = size.ws_ypixel / size.ws_row;
  }
  PixelSize room = {std::min(cell_width * size.ws_col, kLargestSide),
                    std::min(cell_height * rows, kLargestSide)};
  if (terminal.largest_width > 0)
    room.width = std::min(room.width, terminal.largest_width);
  if (terminal.largest_height > 0)
    room.height = std::min(room.height, terminal.largest_height);
  return room;
}
