// The printer commands: where each printer goes, bytes sent to it, and
// the end of its open print job.
#include "tools/pcsim/commands/printer_commands.h"

#include <stdint.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/printing/print_job.h"
#include "platform/host/printing/print_route.h"
#include "platform/host/services/printers.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/printers.h"
#include "tools/pcsim/formats/text_escapes.h"

namespace pcsim {

namespace {

// The printer's earlier jobs' failures not yet told, on stderr, once.
void tell_failures(const Command& c, const JobShelf& shelf) {
  for (const std::string& line : job_tell_failures(shelf))
    fprintf(stderr, "pcsim %s: %s\n", c.name, line.c_str());
}

}  // namespace

int run_lpt(const Command& c, const Args& a) {
  int printer = 0;
  if (a.empty() || a.size() > 2)
    return usage_error(c, "a printer 1 to 3 expected");
  if (!parse_printer(a[0], &printer))
    return usage_error(c, "printers are 1 to 3");
  std::string route;
  if (a.size() == 2 && !a[1].empty()) {
    route = a[1];
    if (!route_is_command(route)) {
      std::error_code code;
      route =
          std::filesystem::absolute(route, code).lexically_normal().string();
    }
  }
  if (!storable(route))
    return usage_error(
        c, "a target cannot hold control characters or end in blanks");
  std::string why;
  if (route_refused(route, &why)) return failure(c, why);
  if (!open_machine(c, false)) return kFailure;
  Machine& m = session();
  const JobShelf shelf = print_job_place(m, session_host(), printer).shelf;
  tell_failures(c, shelf);
  if (a.size() == 1) {
    printf("%s\n", printer_route(m, session_host(), printer).c_str());
    off_t open_job = job_open_size(shelf);
    if (open_job >= 0)
      printf("a print job is open: %lld bytes\n", (long long)open_job);
    return kSuccess;
  }
  // The open job was printed for the route it had: it ends, and goes there.
  // The machine's lock keeps every run's bytes on one side of the change.
  if (route != m.settings.printer_route[printer]) job_end(shelf);
  m.settings.printer_route[printer] = route;
  return save_machine(c, false);
}

int run_lpt_send(const Command& c, const Args& a) {
  int printer = 0;
  if (a.size() != 2) return usage_error(c, "a printer and a text expected");
  if (!parse_printer(a[0], &printer))
    return usage_error(c, "printers are 1 to 3");
  std::string bytes, error;
  if (!decode_escapes(a[1], &bytes, &error)) return usage_error(c, error);
  if (!open_machine(c, false)) return kFailure;
  uint8_t status = 0;
  for (char byte : bytes)
    status |= bios_print_character(uint8_t(printer), uint8_t(byte));
  printers_end_output();
  machine_unlock();  // nothing to save
  for (const std::string& told : printers_take_notes())
    fprintf(stderr, "pcsim %s: %s\n", c.name, told.c_str());
  if (!printers_finish(&error)) return failure(c, error);
  if (status & (kPrinterTimeOut | kPrinterIoError)) {
    char text[80];
    snprintf(text, sizeof text, "printer %d answered status %02Xh (%s)",
             printer + 1, status,
             status & kPrinterIoError ? "I/O error" : "time-out");
    return failure(c, text);
  }
  return kSuccess;
}

int run_lpt_end(const Command& c, const Args& a) {
  int printer = 0;
  if (a.size() != 1) return usage_error(c, "a printer 1 to 3 expected");
  if (!parse_printer(a[0], &printer))
    return usage_error(c, "printers are 1 to 3");
  if (!open_machine(c, false)) return kFailure;
  const JobShelf shelf =
      print_job_place(session(), session_host(), printer).shelf;
  // Ended under the machine's lock, so that no run is halfway through a
  // print; sent and waited for without it.
  int number = job_end(shelf);
  machine_unlock();
  tell_failures(c, shelf);
  if (number == 0) return kSuccess;
  std::string why;
  if (job_wait(shelf, number, &why)) return kSuccess;
  return failure(c, shelf.port() + ": print job " + std::to_string(number) +
                        " failed: " + why);
}

}  // namespace pcsim
