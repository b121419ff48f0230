// A virtual PC in memory, for tests and fuzzing: the services work on it
// as on a machine loaded from a machine directory, but nothing is loaded or
// saved, console text and printer bytes are captured here, and key input
// comes from a string.
//
//   MemoryMachine pc("/tmp/work");        // drive C: is /tmp/work
//   bios_set_video_mode(4);               // services work on it at once
//   pc.set_command_tail(" WAIT KEY HORSE");
//   pc.feed_keys("x");
//   int code = pc.run(viewpict::viewer_main);  // runs until dos_terminate
//   EXPECT_EQ(pc.console_text, "...");
//
// A program entry runs in this process until it calls dos_terminate, which
// hands the code to `machine_host->on_terminate`; run() sets that hook to jump
// back out of the program (the programs' code has no destructors that this
// could skip). After the program, run() ends the run as a process exit
// would: the console's last line is written, the printers are flushed and
// the program's files closed. State that the programs keep in their own
// variables is theirs to reset between runs.
#ifndef TESTS_SUPPORT_MEMORY_MACHINE_H_
#define TESTS_SUPPORT_MEMORY_MACHINE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"

class MemoryMachine {
 public:
  // A machine as a fresh machine directory has it (switched on in text
  // mode 3, DOS 3.30, 640 KB, C: current at its root), attached as
  // `machine` (its host side as `machine_host`); its video hardware takes
  // the fixed place, whose contents are kept aside for the machine attached
  // before.
  // `drive_c` is the host directory of C:; empty means C: has none.
  explicit MemoryMachine(const std::string& drive_c = "");
  // Detaches it: `machine`, `machine_host` and the video hardware go back
  // to what they were before.
  ~MemoryMachine();
  MemoryMachine(const MemoryMachine&) = delete;
  MemoryMachine& operator=(const MemoryMachine&) = delete;

  Machine& state() { return *machine_; }
  MachineHost& host() { return *host_; }

  // The command tail as DOS passes it (a leading blank before arguments,
  // as the command interpreter gives it), cut to 126 characters; the CR
  // is added.
  void set_command_tail(const std::string& tail);

  // Bytes of key input that the keyboard takes when its buffer is empty,
  // one key each; after them the input has ended. Adds to what is left.
  void feed_keys(const std::string& bytes);
  // Puts key words straight into the BIOS buffer (at most 15 in all).
  void buffer_keys(const uint16_t* keys, int count);

  // Runs a program entry until it terminates and answers its return code,
  // or -1 when the entry returned without terminating. `printer_error`
  // holds the printers' message when their flush failed, else is empty.
  int run(void (*entry)());

  // Everything the console wrote, as plain text.
  std::string console_text;
  // Every byte each printer received.
  std::string printer_bytes[kPrinterCount];
  // When set, that printer's host writes fail (a full disk, a dead device).
  bool printer_fails[kPrinterCount] = {};
  std::string printer_error;

 private:
  std::unique_ptr<VideoHardware> hardware_before_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineHost> host_;
  Machine* previous_;
  MachineHost* previous_host_;
  std::string keys_;
  size_t next_key_ = 0;
  int exit_code_ = -1;
};

#endif  // TESTS_SUPPORT_MEMORY_MACHINE_H_
