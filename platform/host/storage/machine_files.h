// Where a machine is kept on the host, and what its files held when this
// process last read or wrote them: the record that a machine's load and
// save (platform/host/storage/machine_storage.h) keep beside the machine.
#ifndef PLATFORM_HOST_STORAGE_MACHINE_FILES_H_
#define PLATFORM_HOST_STORAGE_MACHINE_FILES_H_

#include <optional>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/stored_bytes.h"

struct MachineFiles {
  std::string directory;  // machine directory; empty in memory
  // The settings text and state bytes as this machine last read them from
  // `directory` or wrote them there (none while a file is missing or was
  // not read), so that a save rewrites only a file whose contents change.
  std::optional<std::string> stored_settings;
  std::optional<StoredBytes> stored_state;
  // What stored_settings says, so that a save finds the settings unchanged
  // without making and checking their text again.
  Settings stored_settings_values;
};

// The route printer `printer` (0 to 2) of `m`, kept in `files`, really
// uses: its setting, else lptN.prn in the machine directory; empty for a
// machine in memory without a route.
std::string printer_route(const Machine& m, const MachineFiles& files,
                          int printer);

#endif  // PLATFORM_HOST_STORAGE_MACHINE_FILES_H_
