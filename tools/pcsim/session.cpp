// What every pcsim command shares: the session's machine, its messages,
// and the parsers and checks of its arguments.
#include "tools/pcsim/session.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/run/machine_peek.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/parse_integer.h"
#include "platform/host/video/video_layout.h"

namespace pcsim {

// Built on the first call and kept until the process ends. Every function here works on this one
// object, so what open_machine or look_at_machine loads is what current_layout reads and
// save_machine writes.
Machine& session() {
  static Machine m(&video_hardware);
  return m;
}

MachineHost& session_host() {
  static MachineHost host;
  return host;
}

// Returns the exit status, so that a command can report and end in one return statement. The
// arguments text may be empty, which drops the blank before it, but not null.
int usage_error(const Command& c, const std::string& why) {
  fprintf(stderr, "pcsim %s: %s (usage: pcsim %s%s%s)\n", c.name, why.c_str(),
          c.name, *c.arguments ? " " : "", c.arguments);
  return kUsage;
}

int failure(const Command& c, const std::string& why) {
  fprintf(stderr, "pcsim %s: %s\n", c.name, why.c_str());
  return kFailure;
}

bool open_machine(const Command& c, bool state_too) {
  std::string error;
  if (!machine_attach(&session(), &session_host(), state_too, &error,
                      [&c]() { tell_long_wait(c); })) {
    failure(c, error);
    return false;
  }
  return true;
}

void tell_long_wait(const Command& c) {
  RunningProgram who;
  // The holder may have ended by the time this runs; then there is nothing to tell.
  if (!machine_running(session_host().directory, &who)) return;
  // A stopped run is named as such even if it also waits for a key, since it can answer none until
  // it goes on.
  std::string why =
      who.stopped ? "which is stopped: kill -CONT " + std::to_string(who.pid) +
                        " (or fg in its shell) lets it go on"
      : who.waiting_for_key ? "which waits for a key: pcsim type KEY answers it"
                            : "which holds the machine";
  fprintf(stderr, "pcsim %s: waiting for %s, %s\n", c.name,
          running_program_text(who).c_str(), why.c_str());
}

// Tries the lock without waiting. If it gets it, it attaches the machine under that lock; if not,
// it peeks at what the holder published.
bool look_at_machine(const Command& c) {
  Machine& m = session();
  MachineHost& host = session_host();
  std::string error;
  bool taken = false;
  // The path comes first because the lock is tried in the directory it fills in.
  if (!machine_directory_path(&host.directory, &error) ||
      !machine_try_lock(host.directory, &taken, &error)) {
    failure(c, error);
    return false;
  }
  if (taken) {
    if (machine_attach_locked(&m, &host, true, &error)) return true;
    failure(c, error);
    return false;
  }
  RunningProgram who;
  // A run that ended just now has left the machine free.
  if (!machine_running(host.directory, &who)) return open_machine(c, true);
  if (!machine_peek(host.directory, &m, &host, &error)) {
    failure(c, error);
    return false;
  }
  // With an error code, a working directory that no longer exists gives an empty path instead of
  // an exception.
  std::error_code code;
  host.host_cwd = std::filesystem::current_path(code).string();
  // This path calls neither attach function, so it sets the global pointers itself.
  machine = &m;
  machine_host = &host;
  fprintf(stderr, "pcsim %s: %s is running%s\n", c.name,
          running_program_text(who).c_str(),
          who.waiting_for_key
              ? " and waits for a key; this is its screen at that wait"
              : "; this is the screen as last saved or shown at a key wait");
  return true;
}

int save_machine(const Command& c, bool state_too) {
  std::string error;
  if (!machine_save(session(), &session_host(), state_too, &error))
    return failure(c, error);
  return kSuccess;
}

bool parse_number(const std::string& text, long low, long high, long* value) {
  // The prefix is cut off before the count of 8 digits: "0x1F" is parsed as "1F" in base 16,
  // giving 31. A bare "0x" is too short for this branch and goes to the decimal parse.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return parse_integer(std::string_view(text).substr(2), 8, low, high, value,
                         16);
  return parse_integer(text, 8, low, high, value);
}

bool parse_drive(const std::string& text, int* drive) {
  if (text.size() != 2 || text[1] != ':') return false;
  // Clearing bit 0x20 makes a small letter a capital: 'c' (0x63) becomes 'C' (0x43), drive 2. No
  // character but a letter lands in A to Z this way.
  char letter = char(text[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  *drive = letter - 'A';
  return true;
}

bool parse_printer(const std::string& text, int* printer) {
  long value = 0;
  if (!parse_number(text, 1, kPrinterCount, &value)) return false;
  *printer = int(value) - 1;
  return true;
}

bool storable(const std::string& text) {
  // Compared as unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for
  // negative values and refused.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

std::string drive_name(int drive) {
  return std::string(1, char('A' + drive)) + ":";
}

bool drive_present(const Machine& m, int drive) {
  return drive == kDriveC || !m.settings.mount[drive].empty();
}

std::string mode_list(bool (*which)(const VideoLayout&)) {
  std::vector<int> modes;
  // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int mode = 0; mode < 256; ++mode) {
    const VideoLayout* layout = video_layout(uint8_t(mode));
    if (layout && (!which || which(*layout))) modes.push_back(mode);
  }
  std::string list;
  for (size_t i = 0; i < modes.size(); ++i) {
    // For 4, 5 and 6, index 1 puts ", " before the 5 and index 2, the last, " and " before the 6.
    if (i > 0) list += i + 1 == modes.size() ? " and " : ", ";
    list += std::to_string(modes[i]);
  }
  return list;
}

// The session's mode must be one that video_layout knows, since its answer is dereferenced
// unchecked.
const VideoLayout& current_layout() {
  return *video_layout(session().video.mode);
}

// On null the message is already out, so the caller has only to return kFailure.
const VideoLayout* graphics_layout(const Command& c) {
  const VideoLayout& layout = current_layout();
  if (layout.text) {
    failure(c, "mode " + std::to_string(layout.mode) +
                   " is a text mode; this needs a graphics mode");
    return nullptr;
  }
  return &layout;
}

}  // namespace pcsim
