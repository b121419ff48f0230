// DOS console output: every character goes through the BIOS teletype onto
// the virtual screen, and the text also goes out as plain lines (to the
// machine's console sink, or standard output): a line ends whenever the
// cursor moves to another row, and blanks at the end of a row are dropped.
// So a help page reads as lines in a terminal, and an error number written
// near the bottom of the screen shows up as a line of its own. A failed
// write to standard output is kept for the end of the run, which reports
// it and fails.
#include "platform/dos_console.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/run_state.h"
#include "platform/host/services/dos_console.h"
#include "platform/host/services/teletype.h"
#include "platform/host/services/wait_display.h"

namespace {

void emit(const std::string& text) {
  if (text.empty()) return;
  if (machine_host->console_sink) {
    machine_host->console_sink(text);
    return;
  }
  std::string& error = host_run_state().console_error;
  if (!error.empty()) return;  // the output is lost already
  // Text goes to the terminal's own screen, not over a wait's picture.
  wait_display_end();
  if (fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      fflush(stdout) != 0)
    error = std::string("cannot write to standard output: ") + strerror(errno);
}

// The line's text not yet written, without its trailing blanks.
std::string unshown(ConsoleLine& line) {
  size_t end = line.text.find_last_not_of(' ');
  end = end == std::string::npos ? 0 : end + 1;
  if (end <= line.shown) return "";
  std::string part = line.text.substr(line.shown, end - line.shown);
  line.shown = end;
  return part;
}

void end_line(ConsoleLine& line) {
  emit(unshown(line) + "\n");
  line = ConsoleLine{};
}

void console_character(uint8_t character) {
  ConsoleLine& line = host_run_state().console;
  bool moves_only = character == 0x07 || character == 0x08 ||
                    character == 0x0A || character == 0x0D;
  if (!moves_only) {
    uint16_t position = machine->video.cursor_position[0];
    int row = position >> 8;
    size_t column = position & 0xFF;
    // Another row, or a column whose old text is already out: a new line.
    if (line.active && (row != line.row || column < line.shown)) end_line(line);
    line.active = true;
    line.row = row;
    if (line.text.size() <= column) line.text.resize(column + 1, ' ');
    line.text[column] = character >= 0x20 && character < 0x7F
                            ? static_cast<char>(character)
                            : '?';
  }
  if (teletype_output(character)) end_line(line);
}

}  // namespace

void dos_display_string(const char* text) {
  for (; *text != '$'; ++text) console_character(static_cast<uint8_t>(*text));
}

void dos_direct_console_output(uint8_t character) {
  if (character != 0xFF) console_character(character);
}

void console_show_pending() {
  ConsoleLine& line = host_run_state().console;
  if (line.active) emit(unshown(line));
}

void console_flush() {
  ConsoleLine& line = host_run_state().console;
  if (line.active) end_line(line);
}
