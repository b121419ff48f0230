// The tests' in-memory machine: hooks that capture the host side, and a
// program run that comes back from dos_terminate.
#include "tests/support/memory_machine.h"

#include <setjmp.h>
#include <string.h>

#include "platform/host/run/program_entry.h"
#include "platform/host/run/run_state.h"
#include "platform/host/services/dos_console.h"
#include "platform/host/services/dos_files.h"
#include "platform/host/services/printers.h"

namespace {
// Where a terminating program jumps back to; one run at a time.
jmp_buf* run_return = nullptr;
}  // namespace

// Initialiser order matters: the copy in `hardware_before_` and the previous two pointers are
// taken before the body attaches the new machine and powers it on, so the destructor has the
// earlier state to put back.
MemoryMachine::MemoryMachine(const std::string& drive_c)
    : hardware_before_(std::make_unique<VideoHardware>(video_hardware)),
      machine_(std::make_unique<Machine>(&video_hardware)),
      host_(std::make_unique<MachineHost>()),
      previous_(machine),
      previous_host_(machine_host) {
  Machine& m = *machine_;
  MachineHost& host = *host_;
  machine = &m;
  machine_host = &host;
  power_on(&m);
  host.host_cwd = drive_c;
  // The tail starts empty: length 0 and a CR straight after it.
  m.program_prefix[0x80] = 0;
  m.program_prefix[0x81] = 0x0D;
  m.memory_block_paragraphs = largest_program_block(m.settings);
  host.console_sink = [this](const std::string& text) { console_text += text; };
  host.key_source = [this]() -> int {
    if (next_key_ >= keys_.size()) return -1;
    // Going through uint8_t keeps a byte such as FFh at 255; as a signed char it would come out as
    // -1, the answer for ended input.
    return static_cast<uint8_t>(keys_[next_key_++]);
  };
  host.printer_sink = [this](int printer, const uint8_t* bytes, size_t count) {
    if (printer_fails[printer]) return false;
    printer_bytes[printer].append(reinterpret_cast<const char*>(bytes), count);
    return true;
  };
}

MemoryMachine::~MemoryMachine() {
  // If another machine is attached by now, nothing is restored, so nested machines must be
  // destroyed in reverse order of creation.
  if (machine != machine_.get()) return;
  machine = previous_;
  machine_host = previous_host_;
  video_hardware = *hardware_before_;
}

void MemoryMachine::set_command_tail(const std::string& tail) {
  std::string cut = tail.substr(0, kCommandTailLimit);
  // For " ?" this stores 2 at 80h, the two characters at 81h and 82h, and the CR at 83h.
  machine_->program_prefix[0x80] = static_cast<uint8_t>(cut.size());
  memcpy(machine_->program_prefix + 0x81, cut.data(), cut.size());
  machine_->program_prefix[0x81 + cut.size()] = 0x0D;
}

void MemoryMachine::feed_keys(const std::string& bytes) {
  keys_ += bytes;
  // Input that had ended goes on with the new bytes.
  if (host_->run_state) host_->run_state->key_input_ended = false;
}

void MemoryMachine::buffer_keys(const uint16_t* keys, int count) {
  KeyBuffer& buffer = machine_->keyboard;
  for (int i = 0; i < count && buffer.count < kKeyBufferSize; ++i)
    buffer.keys[buffer.count++] = keys[i];
}

int MemoryMachine::run(void (*entry)()) {
  jmp_buf back;
  run_return = &back;
  // Stays -1 unless the hook runs, which is how an entry that simply returns is told apart.
  exit_code_ = -1;
  host_->on_terminate = [this](uint8_t code) {
    exit_code_ = code;
    longjmp(*run_return, 1);
  };
  // setjmp gives 0 at first, so the entry starts; the hook's longjmp comes back here with 1, which
  // skips the entry and goes on to the clean-up. `back` must therefore outlive the entry.
  if (setjmp(back) == 0) entry();
  run_return = nullptr;
  host_->on_terminate = nullptr;
  console_flush();
  printer_error.clear();
  printers_flush(&printer_error);
  dos_files_close_all();
  return exit_code_;
}
