// SETMODE N: sets BIOS video mode N (decimal), as a user's batch file does
// before showing a picture. Return code 1 when N is no number up to 255.
#include <stdint.h>

#include "entries/dos/tools/tool_services.h"
#include "platform/bios_video.h"
#include "platform/dos_process.h"

extern "C" [[noreturn]] void dos_main() {
  char tail[128];
  tool_command_tail(tail);
  uint16_t mode = 0;
  uint16_t i = 0;
  for (; tail[i] >= '0' && tail[i] <= '9' && mode <= 255; ++i) {
    mode = static_cast<uint16_t>(mode * 10 + (tail[i] - '0'));
  }
  if (i == 0 || mode > 255) dos_terminate(1);
  bios_set_video_mode(static_cast<uint8_t>(mode));
  dos_terminate(0);
}
