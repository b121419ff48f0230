// The per-run host state of a machine: made on first use, and on the way
// out it gives back the host descriptors it still holds.
#include "platform/host/run/run_state.h"

#include <unistd.h>

HostRunState::HostRunState() {
  for (int& fd : files) fd = -1;
}

HostRunState::~HostRunState() {
  for (int fd : files)
    if (fd >= 0) close(fd);
  for (PrinterPort& port : printers) route_abandon(&port.route);
}

HostRunState& host_run_state() {
  if (!machine_host->run_state)
    machine_host->run_state = std::make_shared<HostRunState>();
  return *machine_host->run_state;
}
