// Where the attached machine meets the host for one run: its machine
// directory and what its files held (MachineFiles), the run's host
// directory and mounts, the hooks that take the run's console text, keys,
// printer bytes and end, and what the services hold between calls. None of
// it is saved. The services reach it as `machine_host`, beside `machine`.
#ifndef PLATFORM_HOST_RUN_MACHINE_HOST_H_
#define PLATFORM_HOST_RUN_MACHINE_HOST_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/machine_files.h"

struct HostRunState;

struct MachineHost : MachineFiles {
  std::string host_cwd;  // the host's current directory of the run
  // Drives mounted for this run only, over the settings' mounts; empty for
  // none. A program gets one from $PCSIM_RUN_MOUNT (program_entry.h).
  std::string run_mount[kDriveCount];

  // Where console text, keys and printer bytes go. Unset hooks mean the
  // process's standard output, its terminal or standard input, and the
  // printer routes of the settings.
  std::function<void(const std::string&)> console_sink;
  std::function<int()> key_source;  // next key byte, or -1 at end of input
  std::function<bool(int printer, const uint8_t* bytes, size_t count)>
      printer_sink;  // false when the host write failed
  std::function<void(uint8_t code)> on_terminate;  // must not return

  // What the services hold between calls during one run: the console's
  // pending line, printer buffers and routes, open files, the end of key
  // input (platform/host/run/run_state.h). Made by the services on first
  // use; copies of the record share it.
  std::shared_ptr<HostRunState> run_state;
};

// The host side of the attached machine, `machine`: attached with it.
extern MachineHost* machine_host;

#endif  // PLATFORM_HOST_RUN_MACHINE_HOST_H_
