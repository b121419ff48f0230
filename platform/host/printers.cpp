// The BIOS printer service on three virtual printer ports. Bytes collect in
// memory and go to the host in chunks: to the machine's printer sink when
// set, else to the printer's route (a file appended to, a device, or a
// "|command" fed through a pipe; by default lptN.prn in the machine
// directory). Once a host write fails, the port answers like one with a
// dead printer: time-out and I/O error.
#include "platform/printers.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host_services.h"
#include "platform/host/machine.h"
#include "platform/host/run_state.h"

namespace {

constexpr uint8_t kReady = kPrinterNotBusy | kPrinterSelected;
constexpr uint8_t kDead = kReady | kPrinterTimeOut | kPrinterIoError;

std::string port_name(int printer) {
  return "LPT" + std::to_string(printer + 1);
}

std::string route_of(int printer) { return printer_route(*machine, printer); }

void fail(PrinterPort& port, int printer, const std::string& why) {
  if (port.failed) return;
  port.failed = true;
  port.error = port_name(printer) + ": " + why;
}

void open_route(PrinterPort& port, int printer) {
  port.opened = true;
  if (machine->printer_sink) return;
  std::string route = route_of(printer);
  if (route.empty()) {
    fail(port, printer, "no route and no machine directory");
    return;
  }
  if (route[0] == '|') {
    signal(SIGPIPE, SIG_IGN);
    port.pipe = popen(route.c_str() + 1, "w");
    if (!port.pipe)
      fail(port, printer, "cannot run '" + route.substr(1) + "': " + strerror(errno));
    return;
  }
  // A device is opened as it is; a file is created when missing.
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
  if (route.compare(0, 5, "/dev/") != 0) flags |= O_CREAT;
  port.fd = open(route.c_str(), flags, 0666);
  if (port.fd < 0)
    fail(port, printer, "cannot open " + route + ": " + strerror(errno));
}

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

void flush_port(PrinterPort& port, int printer) {
  if (port.count == 0 || port.failed) return;
  bool delivered;
  if (machine->printer_sink)
    delivered = machine->printer_sink(printer, port.buffer, port.count);
  else if (port.pipe)
    delivered = write_all(fileno(port.pipe), port.buffer, port.count);
  else
    delivered = write_all(port.fd, port.buffer, port.count);
  if (!delivered)
    fail(port, printer,
         "cannot write to " + (machine->printer_sink ? std::string("the sink")
                                                     : route_of(printer)) +
             (errno ? std::string(": ") + strerror(errno) : std::string()));
  port.count = 0;
}

}  // namespace

uint8_t bios_print_character(uint8_t printer, uint8_t character) {
  if (printer >= kPrinterCount) return kPrinterTimeOut | kPrinterIoError;
  PrinterPort& port = host_run_state().printers[printer];
  if (!port.opened) open_route(port, printer);
  if (port.failed) return kDead;
  port.buffer[port.count++] = character;
  if (port.count == kPrinterChunk) {
    errno = 0;
    flush_port(port, printer);
    if (port.failed) return kDead;
  }
  return kReady;
}

bool printers_flush(std::string* message) {
  bool complete = true;
  for (int printer = 0; printer < kPrinterCount; ++printer) {
    PrinterPort& port = host_run_state().printers[printer];
    errno = 0;
    flush_port(port, printer);
    if (port.fd >= 0 && close(port.fd) != 0)
      fail(port, printer, "cannot write to " + route_of(printer) + ": " + strerror(errno));
    port.fd = -1;
    if (port.pipe) {
      int status = pclose(port.pipe);
      port.pipe = nullptr;
      if (status != 0)
        fail(port, printer,
             "command '" + route_of(printer).substr(1) + "' failed (status " +
                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) +
                 ")");
    }
    if (port.failed) {
      if (complete) *message = port.error;
      complete = false;
    }
    port = PrinterPort{};
  }
  return complete;
}
