// The BIOS printer service on three virtual printer ports. Bytes collect in
// memory and go to the host in chunks, the first byte of a run alone: to
// the machine's printer sink when set, else to the printer's route (a file
// appended to, a device, a FIFO or a "|command"; by default lptN.prn in the
// machine directory). A route that fails answers like a port with a dead
// printer, time-out and I/O error (99h); one that takes no byte for the
// printer time-out answers like a busy printer the BIOS gave up on,
// time-out alone (11h). Either way the port stays so for the rest of the run.
#include "platform/printers.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/machine/machine.h"
#include "platform/host/printing/print_route.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/run_state.h"
#include "platform/host/services/printers.h"

namespace {

constexpr uint8_t kReady = kPrinterNotBusy | kPrinterSelected;
constexpr uint8_t kDead = kReady | kPrinterTimeOut | kPrinterIoError;
constexpr uint8_t kTimedOut = kPrinterSelected | kPrinterTimeOut;

std::string port_name(int printer) {
  return "LPT" + std::to_string(printer + 1);
}

std::string route_of(int printer) {
  return printer_route(*machine, *machine_host, printer);
}

int timeout_ms() { return machine->settings.printer_timeout_s * 1000; }

void fail(PrinterPort& port, int printer, uint8_t status,
          const std::string& why) {
  if (port.failure) return;
  port.failure = status;
  port.error = port_name(printer) + ": " + why;
}

// A route that timed out is given up at once; one that failed is closed.
void settle(PrinterPort& port, int printer, PrintOutcome outcome,
            const std::string& why) {
  if (outcome == PrintOutcome::kTaken) return;
  std::string ignored;
  if (outcome == PrintOutcome::kTimedOut) {
    fail(port, printer, kTimedOut, why);
    route_abandon(&port.route);
  } else {
    fail(port, printer, kDead, why);
    route_close(&port.route, &ignored);
  }
}

void open_port(PrinterPort& port, int printer) {
  port.opened = true;
  port.buffer = std::make_unique_for_overwrite<uint8_t[]>(kPrinterChunk);
  if (machine_host->printer_sink) return;
  std::string target = route_of(printer);
  if (target.empty()) {
    fail(port, printer, kDead, "no route and no machine directory");
    return;
  }
  // A command that has gone shows as a failed write, not as a signal.
  signal(SIGPIPE, SIG_IGN);
  PrintJobPlace jobs = print_job_place(*machine, *machine_host, printer);
  for (const std::string& line : job_tell_failures(jobs.shelf))
    host_run_state().printer_notes.push_back(line);
  std::string why;
  settle(port, printer,
         route_open(target, timeout_ms(), jobs, &port.route, &why), why);
}

void flush_port(PrinterPort& port, int printer) {
  if (port.count > 0 && !port.failure) {
    if (machine_host->printer_sink) {
      if (!machine_host->printer_sink(printer, port.buffer.get(), port.count))
        fail(port, printer, kDead, "cannot write to the sink");
    } else {
      std::string why;
      settle(port, printer,
             route_write(&port.route, port.buffer.get(), port.count,
                         timeout_ms(), &why),
             why);
    }
    port.sent = true;
  }
  port.count = 0;
}

}  // namespace

PrintJobPlace print_job_place(const Machine& m, const MachineFiles& files,
                              int printer) {
  PrintJobPlace job;
  job.shelf.directory = files.directory;
  job.shelf.printer = printer;
  std::string route = printer_route(m, files, printer);
  if (route_is_command(route)) job.header.command = route.substr(1);
  job.header.idle_s = m.settings.print_job_idle_s;
  job.header.timeout_s = m.settings.printer_timeout_s;
  job.header.command_timeout_s = m.settings.print_command_timeout_s;
  char here[4096];
  if (getcwd(here, sizeof here) && !strchr(here, '\n'))
    job.header.directory = here;
  return job;
}

std::vector<std::string> printers_take_notes() {
  std::vector<std::string> notes;
  notes.swap(host_run_state().printer_notes);
  return notes;
}

uint8_t bios_print_character(uint8_t printer, uint8_t character) {
  if (printer >= kPrinterCount) return kPrinterTimeOut | kPrinterIoError;
  PrinterPort& port = host_run_state().printers[printer];
  if (!port.opened) open_port(port, printer);
  if (port.failure) return port.failure;
  port.buffer[port.count++] = character;
  if (port.count == kPrinterChunk || !port.sent) flush_port(port, printer);
  return port.failure ? port.failure : kReady;
}

namespace {

// bios_print_characters on any port in any state: the first byte of a
// run, a port not yet opened or failed, one at a time; then blocks up to
// the chunk's end.
[[gnu::noinline]] uint8_t print_in_blocks(uint8_t printer,
                                          const uint8_t* characters,
                                          uint16_t count) {
  if (printer >= kPrinterCount)
    return count > 0 ? bios_print_character(printer, *characters) : kReady;
  PrinterPort& port = host_run_state().printers[printer];
  uint8_t status = kReady;
  while (count > 0 && (!port.opened || !port.sent || port.failure)) {
    status = bios_print_character(printer, *characters++);
    --count;
    if (status & (kPrinterTimeOut | kPrinterIoError)) return status;
  }
  while (count > 0) {
    size_t block = std::min<size_t>(count, kPrinterChunk - port.count);
    memcpy(port.buffer.get() + port.count, characters, block);
    port.count += block;
    characters += block;
    count = uint16_t(count - block);
    if (port.count == kPrinterChunk) {
      flush_port(port, printer);
      if (port.failure) return port.failure;
    }
  }
  return status;
}

}  // namespace

// A print's every row comes here: a port in its steady state with room
// left in its chunk takes the block at once.
uint8_t bios_print_characters(uint8_t printer, const uint8_t* characters,
                              uint16_t count) {
  if (printer < kPrinterCount) {
    PrinterPort& port = host_run_state().printers[printer];
    if (port.opened && port.sent && !port.failure &&
        count < kPrinterChunk - port.count) {
      memcpy(port.buffer.get() + port.count, characters, count);
      port.count += count;
      return kReady;
    }
  }
  return print_in_blocks(printer, characters, count);
}

void printers_end_output() {
  for (int printer = 0; printer < kPrinterCount; ++printer) {
    PrinterPort& port = host_run_state().printers[printer];
    flush_port(port, printer);
    std::string why;
    if (!route_close(&port.route, &why)) fail(port, printer, kDead, why);
  }
}

bool printers_finish(std::string* message) {
  bool complete = true;
  for (int printer = 0; printer < kPrinterCount; ++printer) {
    PrinterPort& port = host_run_state().printers[printer];
    if (port.failure) {
      if (complete) *message = port.error;
      complete = false;
    }
    port.count = 0;
    port.opened = port.sent = false;
    port.failure = 0;
    port.route = PrintRoute{};
    port.error.clear();
  }
  return complete;
}

bool printers_flush(std::string* message) {
  printers_end_output();
  return printers_finish(message);
}
