// The start of every run: the machine directory is locked and loaded, the
// run's host directory becomes drive C: where it is not mounted, and the
// program gets its prefix and memory block as DOS would give them.
#include "platform/host/program_entry.h"

#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/bios_video.h"
#include "platform/host/machine_storage.h"

namespace {

constexpr int kDriveC = 2;
constexpr int kTailLimit = 126;  // DOS's longest command tail

std::string program_name = "pcsim";

}  // namespace

const std::string& host_program_name() { return program_name; }

void set_host_program_name(const char* argv0) {
  if (!argv0 || !*argv0) return;
  const char* slash = strrchr(argv0, '/');
  program_name = slash ? slash + 1 : argv0;
}

void apply_start_rules(Machine* m) {
  for (int d = 0; d < kDriveCount; ++d)
    if (m->settings.mount[d].empty()) m->dos.current_directory[d].clear();
  uint8_t drive = m->dos.current_drive;
  if (drive != kDriveC && m->settings.mount[drive].empty())
    m->dos.current_drive = kDriveC;
}

void power_on(Machine* m) {
  m->adapter = AdapterState();
  m->video = BiosVideoState();
  m->keyboard = KeyBuffer();
  m->dos = DosState();
  bios_set_video_mode(m->video.mode);
}

bool machine_attach(Machine* m, bool state_too, std::string* error) {
  bool first_use = false;
  if (!machine_directory_path(&m->directory, error) ||
      !machine_lock(m->directory, error) ||
      !machine_load(m, state_too, &first_use, error))
    return false;
  std::error_code code;
  m->host_cwd = std::filesystem::current_path(code).string();
  if (code) {
    *error = "cannot find the current directory: " + code.message();
    return false;
  }
  machine = m;
  apply_start_rules(m);
  if (!first_use) return true;
  // A new machine gets its files at once, so that a user finds them.
  if (state_too) power_on(m);
  return machine_save(*m, state_too, error);
}

void build_command_tail(uint8_t prefix[256], int count, char** args) {
  int length = 0;
  for (int i = 0; i < count && length < kTailLimit; ++i) {
    prefix[0x81 + length++] = ' ';
    for (const char* c = args[i]; *c && length < kTailLimit; ++c)
      prefix[0x81 + length++] = uint8_t(*c);
  }
  prefix[0x80] = uint8_t(length);
  prefix[0x81 + length] = '\r';
}

uint16_t largest_program_block(const Settings& settings) {
  constexpr long kDosParagraphs = 48 * 64;
  long paragraphs = long(settings.memory_kb) * 64 - kDosParagraphs - 1;
  return paragraphs < 0 ? 0 : uint16_t(paragraphs);
}

void machine_start(int argc, char** argv) {
  static Machine run_machine(&video_hardware);
  set_host_program_name(argc > 0 ? argv[0] : nullptr);
  std::string error;
  if (!machine_attach(&run_machine, true, &error)) {
    fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
    exit(1);
  }
  uint8_t* prefix = run_machine.program_prefix;
  memset(prefix, 0, 256);
  prefix[0] = 0xCD;  // INT 20h, where every prefix begins
  prefix[1] = 0x20;
  build_command_tail(prefix, argc - 1, argv + 1);
  run_machine.memory_block_paragraphs =
      largest_program_block(run_machine.settings);
}
