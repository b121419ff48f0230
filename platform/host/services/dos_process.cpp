// The DOS process services on the host: version and memory from the
// machine's settings, the prefix built at start, and termination, which
// finishes the run's output and saves the machine. A user at a terminal is
// told when keys stay in the buffer, since they answer the next program's
// key wait at once, and what the entry's terminal note says of the run;
// scripts (standard error not a terminal) see neither.
#include "platform/dos_process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/run/run_state.h"
#include "platform/host/services/dos_console.h"
#include "platform/host/services/dos_files.h"
#include "platform/host/services/printers.h"
#include "platform/host/services/wait_display.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"

uint16_t dos_get_version() {
  return uint16_t(machine->settings.dos_major | machine->settings.dos_minor
                                                    << 8);
}

bool dos_resize_memory_block(uint16_t paragraphs) {
  if (paragraphs > largest_program_block(machine->settings)) return false;
  machine->memory_block_paragraphs = paragraphs;
  return true;
}

const uint8_t* dos_program_prefix() { return machine->program_prefix; }

void dos_terminate(uint8_t return_code) {
  if (machine_host->on_terminate) {
    machine_host->on_terminate(return_code);
    abort();  // the hook must not return
  }
  int status = return_code;
  const char* name = host_program_name().c_str();
  wait_display_end();
  console_flush();
  dos_files_close_all();
  printers_end_output();
  // A run that failed says so in one line, its first failure: what it
  // could not show, then a printer byte it could not deliver, then the
  // machine it could not save. The note on the program's own error number
  // follows, and stands alone when it tells that failure already.
  std::string failure = host_run_state().console_error;
  std::string error;
  bool printed = printers_finish(&error);
  if (!printed) {
    host_run_state().print_error = error;
    if (failure.empty()) failure = error;
  }
  bool saved = machine_save(*machine, machine_host, true, &error);
  if (saved && !host_run_state().published.empty())
    machine_unpublish(machine_host->directory);
  machine_unlock();
  if (!saved && failure.empty()) failure = error;
  std::string note = return_code != 0 ? error_note() : "";
  if (!failure.empty()) {
    if (note.find(failure) == std::string::npos)
      fprintf(stderr, "%s: %s\n", name, failure.c_str());
    if (status == 0) status = 1;
  }
  if (!note.empty()) fprintf(stderr, "%s: %s\n", name, note.c_str());
  for (const std::string& told : printers_take_notes())
    fprintf(stderr, "%s: %s\n", name, told.c_str());
  fflush(stdout);
  if (isatty(STDERR_FILENO)) {
    std::string remark = terminal_note();
    if (!remark.empty()) fprintf(stderr, "%s: %s\n", name, remark.c_str());
  }
  int left = machine->keyboard.count;
  if (saved && left > 0 && isatty(STDERR_FILENO))
    fprintf(stderr,
            "%s: %d key%s left in the keyboard buffer for the next program "
            "(pcsim keys --clear empties it)\n",
            name, left, left == 1 ? " is" : "s are");
  exit(status);
}
