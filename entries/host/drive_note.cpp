// The viewer's note for a user at a terminal on a drive prefix it passed
// over: a name such as F:SUNSET with drives A: to E: is looked for on the
// current drive, as designed, and the note says which file was opened.
#include "entries/host/drive_note.h"

#include <stdint.h>

#include <string>

#include "display/display_data.h"
#include "platform/host/run/run_state.h"
#include "programs/viewer/error_codes.h"
#include "programs/viewer/image_name.h"
#include "programs/viewer/start_up.h"
#include "programs/viewer/viewer_data.h"

namespace {

// The image name's drive prefix when the viewer passed over it, found as
// the viewer finds it; 0 when the name has none or the viewer took it.
char passed_over_drive() {
  uint16_t at = viewpict::skip_blanks(0);
  if (viewpict::wait_word_at(at))
    at = viewpict::skip_word(viewpict::skip_word(at));
  uint8_t drive = 0;
  if (viewpict::find_drive_prefix(at, &drive) == at) return 0;
  if (drive != 0 && drive <= viewpict::state.highest_drive) return 0;
  const uint8_t first = viewpict::command_tail[at];
  return char(first > 'Z' ? first - 0x20 : first);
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
