// The start of every run: the machine directory is locked and loaded, the
// run's host directory becomes drive C: where it is not mounted, and the
// program gets its prefix and memory block as DOS would give them.
#include "platform/host/run/program_entry.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/host/run/key_inbox.h"
#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/host/video/mode_set.h"

namespace {

std::string program_name = "pcsim";
std::string (*error_note_source)() = nullptr;
std::string (*terminal_note_source)() = nullptr;
void (*key_wait_watcher)() = nullptr;

// A standard file that is closed when the run starts is opened on
// /dev/null for reading only, so that the machine's own files (the lock, a
// printer route) cannot take its number: a write to standard output then
// fails and is reported instead of landing in one of them.
void hold_standard_files() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = open("/dev/null", O_RDONLY);
    if (null > fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// Takes "X:/host/directory" as a mount of drive X: for this run on `host`.
// False, changing nothing, for another form.
bool apply_run_mount(MachineHost* host, const std::string& text) {
  if (text.size() < 3 || text[1] != ':' || text[2] != '/') return false;
  char letter = char(text[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  host->run_mount[letter - 'A'] = text.substr(2);
  return true;
}

}  // namespace

void set_error_note(std::string (*note)()) { error_note_source = note; }

std::string error_note() {
  return error_note_source ? error_note_source() : std::string();
}

void set_terminal_note(std::string (*note)()) { terminal_note_source = note; }

std::string terminal_note() {
  return terminal_note_source ? terminal_note_source() : std::string();
}

void set_key_wait_watch(void (*watch)()) { key_wait_watcher = watch; }

void key_wait_watch() {
  if (key_wait_watcher) key_wait_watcher();
}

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
  m->handed_keys = 0;
  m->dos = DosState();
  video_set_mode(m, m->video.mode);
}

bool machine_attach(Machine* m, MachineHost* host, bool state_too,
                    std::string* error,
                    const std::function<void()>& on_long_wait) {
  hold_standard_files();
  return machine_directory_path(&host->directory, error) &&
         machine_lock(host->directory, error, on_long_wait) &&
         machine_attach_locked(m, host, state_too, error);
}

bool machine_attach_locked(Machine* m, MachineHost* host, bool state_too,
                           std::string* error) {
  // A run in the background of its terminal writes its console text there
  // all the same: with the terminal's tostop set, that write would stop the
  // run while it holds the machine's lock, and every other run would wait
  // on it. The keyboard never sets the terminal up from the background.
  signal(SIGTTOU, SIG_IGN);
  machine_lock_label(program_name);
  bool first_use = false;
  if (!machine_load(m, host, state_too, &first_use, error)) return false;
  if (state_too && !load_handed_keys(m, host->directory, error)) return false;
  std::error_code code;
  host->host_cwd = std::filesystem::current_path(code).string();
  if (code) {
    *error = "cannot find the current directory: " + code.message();
    return false;
  }
  machine = m;
  machine_host = host;
  apply_start_rules(m);
  if (!first_use) return true;
  // A new machine gets its files at once, so that a user finds them.
  if (state_too) power_on(m);
  return machine_save(*m, host, state_too, error);
}

void build_command_tail(uint8_t prefix[256], int count, char** args) {
  int length = 0;
  for (int i = 0; i < count && length < kCommandTailLimit; ++i) {
    prefix[0x81 + length++] = ' ';
    for (const char* c = args[i]; *c && length < kCommandTailLimit; ++c)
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
  static MachineHost run_host;
  set_host_program_name(argc > 0 ? argv[0] : nullptr);
  std::string error;
  if (!machine_attach(&run_machine, &run_host, true, &error)) {
    fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
    exit(1);
  }
  const char* run_mount = getenv("PCSIM_RUN_MOUNT");
  if (run_mount && *run_mount && !apply_run_mount(&run_host, run_mount)) {
    fprintf(stderr, "%s: PCSIM_RUN_MOUNT must be X:/host/directory\n",
            program_name.c_str());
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
