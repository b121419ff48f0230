// What the host services keep between calls during one run of a program,
// on the host side of the current machine (machine_host). None of it is
// saved with the machine.
#ifndef PLATFORM_HOST_RUN_RUN_STATE_H_
#define PLATFORM_HOST_RUN_RUN_STATE_H_

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/printing/print_route.h"
#include "platform/host/run/machine_host.h"

// DOS file handles this machine gives out: 5 onwards (0 to 4 are DOS's
// standard devices), as many as a default FILES= setting leaves a program.
constexpr int kFirstFileHandle = 5;
constexpr int kFileHandleCount = 15;

// Printer bytes are written to the host in chunks of this size, the first
// byte of a run alone so that a route that cannot work fails at once; a
// later failure shows in the status within one chunk. 64 KB, a pipe's
// size: fewer writes, less system time for a large print
// (docs/performance.md).
constexpr size_t kPrinterChunk = 65536;

// The row of console text being written, for the plain-text copy.
struct ConsoleLine {
  bool active = false;  // something was written on `row` since the last end
  int row = 0;
  std::string text;  // the characters of the row by column
  size_t shown = 0;  // leading characters already written out
};

struct PrinterPort {
  // kPrinterChunk bytes, made when the port opens: a run that prints
  // nothing touches none of it, and the run state stays a page or two.
  std::unique_ptr<uint8_t[]> buffer;
  size_t count = 0;
  bool opened = false;  // the route was opened (or the sink is in use)
  bool sent = false;    // the first byte has gone to the host
  uint8_t failure = 0;  // the status once the route failed or timed out
  PrintRoute route;
  std::string error;  // why it failed, one line
};

struct HostRunState {
  HostRunState();
  ~HostRunState();
  HostRunState(const HostRunState&) = delete;
  HostRunState& operator=(const HostRunState&) = delete;

  ConsoleLine console;
  std::string console_error;  // why writing standard output failed
  PrinterPort printers[kPrinterCount];
  // Earlier print jobs' failures, to be told at the run's end.
  std::vector<std::string> printer_notes;
  int files[kFileHandleCount];   // host descriptors, -1 when free
  bool key_input_ended = false;  // the key source or standard input ended
  // A program that tests for a key again and again waits for one: from
  // the first test that finds none until one finds a key.
  bool testing_for_key = false;
  // The state last published to the machine's watchers, and when.
  std::string published;
  std::chrono::steady_clock::time_point published_at;
  // The last file, directory or drive the program asked DOS for, in full
  // ("C:\\PICS\\SUNSET.PCX", "D:"), and its drive (0 = A:), for the note
  // on an error the program ends with.
  std::string dos_request;
  int dos_request_drive = -1;
  // Why the print failed, as the end of the run found it (a print
  // command's status is known only then); empty when it did not.
  std::string print_error;
};

// The run state of the current machine, made on first use.
HostRunState& host_run_state();

#endif  // PLATFORM_HOST_RUN_RUN_STATE_H_
