// PUTKEYS TEXT: empties the BIOS keyboard buffer and puts each character
// of TEXT into it as a keystroke, so that a program's key waits end in a
// session that has no keyboard, and keys left over by an earlier program
// do not count. Return code 1 when the buffer is full.
#include <stdint.h>

#include "entries/dos/tools/tool_services.h"
#include "platform/dos_process.h"
#include "platform/keyboard.h"

extern "C" [[noreturn]] void dos_main() {
  char tail[128];
  tool_command_tail(tail);
  uint16_t key;
  while (bios_test_key(&key)) bios_wait_key();
  for (uint16_t i = 0; tail[i] != 0; ++i) {
    if (!tool_store_key(static_cast<uint8_t>(tail[i]))) dos_terminate(1);
  }
  dos_terminate(0);
}
