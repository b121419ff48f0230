// Where a machine's printers go when their settings name no route.
#include "platform/host/storage/machine_files.h"

std::string printer_route(const Machine& m, const MachineFiles& files,
                          int printer) {
  if (!m.settings.printer_route[printer].empty())
    return m.settings.printer_route[printer];
  if (files.directory.empty()) return "";
  return files.directory + "/lpt" + std::to_string(printer + 1) + ".prn";
}
