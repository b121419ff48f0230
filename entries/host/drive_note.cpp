// The viewer's note for a user at a terminal on a drive prefix it passed
// over: a name such as F:SUNSET with drives A: to E: is looked for on the
// current drive, as designed, and the note says which file was opened.
#include "entries/host/drive_note.h"

#include <stdint.h>

#include <string>

#include "display/display_data.h"
#include "platform/host/run/run_state.h"
#include "programs/viewer/error_codes.h"
#include "programs/viewer/start_up.h"
#include "programs/viewer/viewer_data.h"

namespace {

// The image name's drive prefix when the viewer passed over it, as the
// viewer reads one: a ':' before any separator, the drive from the first
// character; 0 when the name has none or the viewer took it.
char passed_over_drive() {
  using viewpict::command_tail;
  uint16_t at = viewpict::skip_blanks(0);
  const uint8_t* c = command_tail + at;
  if ((c[0] & ~0x20) == 'W' && (c[1] & ~0x20) == 'A' && (c[2] & ~0x20) == 'I' &&
      (c[3] & ~0x20) == 'T' && (c[4] == ' ' || c[4] == '\t'))
    at = viewpict::skip_word(viewpict::skip_word(at));
  // A ':' ends a prefix with at most 69 characters before it.
  for (uint16_t i = at; i < viewpict::command_tail_size && i - at < 70; ++i) {
    uint8_t ch = command_tail[i];
    if (ch == ':' && i > at) {
      uint8_t first = command_tail[at];
      int drive = first >= 'A' && first <= 'Z' ? first - 64
                  : first > 'Z'                ? first - 96
                                               : first - 48;
      bool passed = drive <= 0 || drive > viewpict::state.highest_drive;
      return passed ? char(first > 'Z' ? first - 0x20 : first) : 0;
    }
    if (ch == '\\' || ch == '/' || ch == ';' || ch == ',' ||
        (ch < 0x20 && ch != '\n'))
      return 0;
  }
  return 0;
}

}  // namespace

std::string viewer_terminal_note() {
  char drive = passed_over_drive();
  const std::string& asked = host_run_state().dos_request;
  if (drive == 0 || asked.empty()) return "";
  uint16_t code = display::state.error_code;
  std::string what = code == viewpict::kImageNotOpened     ? "looked for "
                     : code == viewpict::kDirectoryRefused ? "looked in "
                                                           : "opened ";
  return std::string(1, drive) + ": is not among the drives A: to " +
         char('A' + viewpict::state.highest_drive - 1) + ":, so the viewer " +
         what + asked + " instead";
}
