// The current machine: attached by the process entry for a run, or by a
// test for an in-memory machine; and where its printers' bytes go.
#include "platform/host/machine.h"

Machine* machine = nullptr;

std::string printer_route(const Machine& m, int printer) {
  if (!m.settings.printer_route[printer].empty())
    return m.settings.printer_route[printer];
  if (m.directory.empty()) return "";
  return m.directory + "/lpt" + std::to_string(printer + 1) + ".prn";
}
