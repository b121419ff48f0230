// The BIOS keyboard service on the machine's 15-key buffer. When the buffer
// is empty, keys come from the host: the machine's key source, else the
// terminal (one key at a time, raw and without echo, the terminal put back
// afterwards and on a fatal signal), else the bytes of standard input. At
// the end of that input a wait ends as though Enter were pressed, so no
// program hangs in a script; that Enter is not put into the buffer, so it
// does not outlive the run.
#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host_services.h"
#include "platform/host/machine.h"
#include "platform/host/run_state.h"

namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint16_t kEscapeKey = 0x011B;
// How long one test for a key looks at the terminal: a program that tests
// again and again then sleeps instead of spinning.
constexpr int kTestPollMilliseconds = 10;

constexpr int kNoKey = -1;
constexpr int kInputEnded = -2;

// Scan codes of the US keyboard's keys, by the character they give.
struct KeyRow {
  const char* characters;
  uint8_t first_scan_code;
};
constexpr KeyRow kKeyRows[] = {
    {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10},
    {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},
};

// --- The terminal, raw for the length of one read. ---

termios saved_terminal;
volatile sig_atomic_t terminal_raw = 0;

void restore_terminal() {
  if (terminal_raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  terminal_raw = 0;
}

void on_fatal_signal(int signal_number) {
  restore_terminal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

bool make_terminal_raw() {
  static bool handlers_installed = false;
  if (!handlers_installed) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      signal(signal_number, on_fatal_signal);
    handlers_installed = true;
  }
  if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return false;
  termios raw = saved_terminal;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | INLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal_raw = 1;
  return tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

bool input_ready(int milliseconds) {
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, milliseconds) > 0;
}

// Reads one byte; kInputEnded at the end of input or on an error.
int read_byte() {
  for (;;) {
    uint8_t byte;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return kInputEnded;
  }
}

// The key word of one byte read, or kInputEnded.
int read_key_byte() {
  int byte = read_byte();
  return byte < 0 ? byte : key_word_for_byte(static_cast<uint8_t>(byte));
}

// One key from the terminal. A key that sends several bytes (an escape
// sequence) counts as one press of Esc.
int terminal_key(bool wait) {
  if (!make_terminal_raw()) {
    restore_terminal();
    return wait || input_ready(kTestPollMilliseconds) ? read_key_byte() : kNoKey;
  }
  int key = kNoKey;
  if (wait || input_ready(kTestPollMilliseconds)) {
    int byte = read_byte();
    if (byte == 0x1B && input_ready(20)) {
      uint8_t rest[16];
      while (input_ready(0) && read(STDIN_FILENO, rest, sizeof rest) > 0) {}
      key = kEscapeKey;
    } else if (byte >= 0) {
      key = key_word_for_byte(static_cast<uint8_t>(byte));
    } else {
      key = byte;
    }
  }
  restore_terminal();
  return key;
}

// The next key from the host, kNoKey when a test finds none yet, or
// kInputEnded.
int host_key(bool wait) {
  HostRunState& state = host_run_state();
  if (state.key_input_ended) return kInputEnded;
  int key;
  if (machine->key_source) {
    int byte = machine->key_source();
    key = byte < 0 ? kInputEnded : key_word_for_byte(static_cast<uint8_t>(byte));
  } else if (isatty(STDIN_FILENO)) {
    key = terminal_key(wait);
  } else {
    key = read_key_byte();
  }
  if (key == kInputEnded) state.key_input_ended = true;
  return key;
}

int buffered_count() {
  KeyBuffer& buffer = machine->keyboard;
  if (buffer.count > kKeyBufferSize) buffer.count = kKeyBufferSize;
  return buffer.count;
}

}  // namespace

uint16_t key_word_for_byte(uint8_t byte) {
  switch (byte) {
    case 0x0D: case 0x0A: return kEnterKey;
    case 0x1B: return kEscapeKey;
    case 0x08: return 0x0E08;
    case 0x7F: return 0x0E7F;
    case 0x09: return 0x0F09;
    case 0x20: return 0x3920;
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A)  // Ctrl with a letter
    return static_cast<uint16_t>((key_word_for_byte(byte + 0x60) & 0xFF00) |
                                 byte);
  for (const KeyRow& row : kKeyRows)
    for (int i = 0; row.characters[i]; ++i)
      if (static_cast<uint8_t>(row.characters[i]) == byte)
        return static_cast<uint16_t>((row.first_scan_code + i) << 8 | byte);
  return byte;
}

uint16_t bios_wait_key() {
  console_show_pending();
  KeyBuffer& buffer = machine->keyboard;
  int count = buffered_count();
  if (count == 0) {
    int key = host_key(true);
    return key < 0 ? kEnterKey : static_cast<uint16_t>(key);
  }
  uint16_t key = buffer.keys[0];
  for (int i = 1; i < count; ++i) buffer.keys[i - 1] = buffer.keys[i];
  buffer.keys[count - 1] = 0;
  buffer.count = static_cast<uint8_t>(count - 1);
  return key;
}

bool bios_test_key(uint16_t* key) {
  console_show_pending();
  KeyBuffer& buffer = machine->keyboard;
  if (buffered_count() == 0) {
    int host = host_key(false);
    if (host == kNoKey) return false;
    if (host == kInputEnded) {
      *key = kEnterKey;
      return true;
    }
    buffer.keys[0] = static_cast<uint16_t>(host);
    buffer.count = 1;
  }
  *key = buffer.keys[0];
  return true;
}
