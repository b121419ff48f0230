// The BIOS keyboard service on the machine's 15-key buffer. When the buffer
// is empty, keys come from the host: the machine's key source, else keys
// that `pcsim type` hands over through the machine directory's key inbox,
// the terminal (one key at a time, raw and without echo, the terminal put
// back afterwards and on a fatal signal) or the bytes of standard input.
// A program that is not in its terminal's foreground never touches the
// terminal, so it is never stopped on it; it takes keys from the inbox
// until it comes to the foreground. At the end of standard input a wait
// ends as though Enter were pressed, so no program hangs in a script; that
// Enter is not put into the buffer, so it does not outlive the run.
#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/machine/machine.h"
#include "platform/host/run/key_inbox.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/run/run_state.h"
#include "platform/host/services/dos_console.h"
#include "platform/host/services/us_keyboard.h"
#include "platform/host/services/wait_display.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/state_file.h"

namespace {

// How long one look for a key waits on standard input: a program that tests
// again and again then sleeps instead of spinning, and a wait sees the keys
// of the inbox this soon.
constexpr int kPollMilliseconds = 10;

constexpr int kNoKey = -1;
constexpr int kInputEnded = -2;

// --- The terminal, raw for the length of one wait. ---

termios saved_terminal;
bool terminal_saved = false;
volatile sig_atomic_t terminal_raw = 0;

// Whether this process may use its standard input's terminal: it is in the
// terminal's foreground, or the terminal is not its controlling one (no job
// control stops it then).
bool terminal_is_ours() {
  pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

void restore_terminal() {
  if (terminal_raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  terminal_raw = 0;
}

void on_fatal_signal(int signal_number) {
  wait_display_end_on_signal();
  restore_terminal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// The terminal's settings are taken once, at the first key read, so that a
// program stopped and continued in raw mode still puts back the user's.
bool make_terminal_raw() {
  if (terminal_raw) return true;
  static bool handlers_installed = false;
  if (!handlers_installed) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      signal(signal_number, on_fatal_signal);
    handlers_installed = true;
  }
  if (!terminal_saved && tcgetattr(STDIN_FILENO, &saved_terminal) != 0)
    return false;
  terminal_saved = true;
  termios raw = saved_terminal;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | INLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal_raw = 1;
  return tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

// Puts the terminal back at the end of a wait. A program that lost the
// foreground meanwhile leaves it alone: its shell has taken it back.
void end_terminal_wait() {
  if (terminal_is_ours())
    restore_terminal();
  else
    terminal_raw = 0;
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

// One key from the raw terminal, or kNoKey when none comes within a poll.
// A key that sends several bytes (an escape sequence) counts as one press
// of Esc.
int terminal_key() {
  if (!input_ready(kPollMilliseconds)) return kNoKey;
  int byte = read_byte();
  if (byte == 0x1B && input_ready(20)) {
    uint8_t rest[16];
    while (input_ready(0) && read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
    return kEscapeKeyWord;
  }
  return byte < 0 ? byte : key_word_for_byte(static_cast<uint8_t>(byte));
}

// One look at standard input, of one poll at most: a key word, kNoKey or
// kInputEnded. A terminal the program may not use is only waited on.
int standard_input_key() {
  if (isatty(STDIN_FILENO)) {
    if (!terminal_is_ours()) {
      terminal_raw = 0;
      poll(nullptr, 0, kPollMilliseconds);
      return kNoKey;
    }
    if (make_terminal_raw()) return terminal_key();
    restore_terminal();
  }
  return input_ready(kPollMilliseconds) ? read_key_byte() : kNoKey;
}

void append_key(KeyBuffer& buffer, uint16_t key) {
  // A full buffer drops the key, as the BIOS's does.
  if (buffer.count < kKeyBufferSize) buffer.keys[buffer.count++] = key;
}

// Shows the screen to the machine's watchers as a wait for a key begins:
// a wait, or the first of a program's tests for a key that find none. A
// program that draws while it goes on testing is published again, at most
// every kRepublishInterval. A snapshot that cannot be written only leaves
// the watchers the older screen.
constexpr auto kRepublishInterval = std::chrono::milliseconds(100);

void publish_for_watchers(bool wait) {
  HostRunState& state = host_run_state();
  if (machine_host->directory.empty()) return;
  auto now = std::chrono::steady_clock::now();
  bool again = state.testing_for_key && !wait;
  if (again && now - state.published_at < kRepublishInterval) return;
  std::string bytes = format_state(*machine);
  state.published_at = now;
  if (again && bytes == state.published) return;
  std::string error;
  if (machine_publish(machine_host->directory, bytes, &error))
    state.published = std::move(bytes);
}

enum class HostInput { kKeys, kNone, kEnded };

// Fills the empty buffer from the host: waits until a key comes, or, for a
// test, looks once. kEnded when the input has ended and nothing came.
HostInput fetch_host_keys(bool wait) {
  HostRunState& state = host_run_state();
  if (state.key_input_ended) return HostInput::kEnded;
  KeyBuffer& buffer = machine->keyboard;
  if (machine_host->key_source) {
    int byte = machine_host->key_source();
    if (byte < 0) {
      state.key_input_ended = true;
      return HostInput::kEnded;
    }
    append_key(buffer, key_word_for_byte(static_cast<uint8_t>(byte)));
    return HostInput::kKeys;
  }
  publish_for_watchers(wait);
  KeyWait inbox(machine, machine_host);
  int key = kNoKey;
  do {
    wait_display_begin();
    if (inbox.take()) break;
    key = standard_input_key();
  } while (key == kNoKey && wait);
  // Keys handed over before this key came go first.
  inbox.finish();
  if (key == kInputEnded) state.key_input_ended = true;
  if (key >= 0) append_key(buffer, static_cast<uint16_t>(key));
  state.testing_for_key = !wait && buffer.count == 0 && key != kInputEnded;
  if (!state.testing_for_key) wait_display_end();
  end_terminal_wait();
  if (buffer.count > 0) return HostInput::kKeys;
  return key == kInputEnded ? HostInput::kEnded : HostInput::kNone;
}

int buffered_count() {
  KeyBuffer& buffer = machine->keyboard;
  if (buffer.count > kKeyBufferSize) buffer.count = kKeyBufferSize;
  return buffer.count;
}

}  // namespace

uint16_t bios_wait_key() {
  key_wait_watch();
  console_show_pending();
  KeyBuffer& buffer = machine->keyboard;
  if (buffered_count() == 0 && fetch_host_keys(true) == HostInput::kEnded)
    return kEnterKeyWord;
  int count = buffered_count();
  count_handed_key_taken(machine, machine_host->directory);
  uint16_t key = buffer.keys[0];
  for (int i = 1; i < count; ++i) buffer.keys[i - 1] = buffer.keys[i];
  buffer.keys[count - 1] = 0;
  buffer.count = static_cast<uint8_t>(count - 1);
  return key;
}

bool bios_test_key(uint16_t* key) {
  console_show_pending();
  if (buffered_count() == 0) {
    HostInput input = fetch_host_keys(false);
    if (input == HostInput::kNone) return false;
    if (input == HostInput::kEnded) {
      *key = kEnterKeyWord;
      return true;
    }
  }
  *key = machine->keyboard.keys[0];
  return true;
}
