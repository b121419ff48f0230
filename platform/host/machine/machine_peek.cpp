// Peeking at a machine directory: the files as they stand, read without
// the lock.
#include "platform/host/machine/machine_peek.h"

#include "platform/host/machine/program_entry.h"
#include "platform/host/storage/machine_storage.h"

bool machine_peek(const std::string& directory, Machine* m, std::string* error) {
  m->directory = directory;
  bool first_use = false;
  if (!machine_load(m, true, &first_use, error)) return false;
  if (first_use) {
    // power_on works on the attached machine; a watcher attaches none.
    Machine* attached = machine;
    machine = m;
    power_on(m);
    machine = attached;
  }
  return true;
}
