// DOS drives, directories and read-only files over host directories. A
// drive is a mounted host directory, by the settings or for one run (C: is
// the run's current directory unless mounted otherwise). Every path is
// resolved here, one DOS name at a time against the host directory's
// listing, so DOS's name rules hold on any host file system and nothing
// outside the drive's directory can be reached: `..` at the root fails,
// and an entry that is a symbolic link pointing out of the drive is not
// there.
//
// Name rules: up to 8 characters, optionally '.' and up to 3 more; the
// blanks that fill name and extension are ignored; letters match without
// regard to case; '\' and '/' separate; longer names are refused. Host
// entries whose names do not follow these rules are not visible. In the
// file name of an open, '?' matches any one character or a filling blank
// (so "H???????.PCX" finds any name beginning with H); when several
// entries match, the first in the host names' sorted order is taken.
#include "platform/dos_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/run_state.h"
#include "platform/host/services/dos_files.h"

namespace {

constexpr size_t kMaxPath = 127;   // longest DOS path accepted
constexpr int kMinimumDrives = 5;  // A: to E:, as DOS's default

// A name in DOS's directory form: 8 + 3 characters filled with blanks.
struct DosName {
  char chars[11];
};

bool valid_name_character(uint8_t c) {
  return c >= 0x20 && !strchr("\"*+,/:;<=>[\\]|.", c);
}

// Parses one path component into `name`; '?' is taken only when
// `wildcards` is set.
bool parse_name(const std::string& text, bool wildcards, DosName* name) {
  size_t dot = text.find('.');
  std::string base = text.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
  auto trim = [](std::string& part) {
    size_t end = part.find_last_not_of(' ');
    part.erase(end == std::string::npos ? 0 : end + 1);
  };
  trim(base);
  trim(extension);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  memset(name->chars, ' ', sizeof name->chars);
  auto take = [&](const std::string& part, int at) {
    for (size_t i = 0; i < part.size(); ++i) {
      uint8_t c = static_cast<uint8_t>(part[i]);
      if (c == '?' ? !wildcards : !valid_name_character(c)) return false;
      name->chars[at + i] =
          static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    }
    return true;
  };
  return take(base, 0) && take(extension, 8);
}

bool matches(const DosName& pattern, const DosName& name) {
  for (int i = 0; i < 11; ++i)
    if (pattern.chars[i] != '?' && pattern.chars[i] != name.chars[i])
      return false;
  return true;
}

// The name as DOS shows it: "NAME.EXT", or "NAME" without an extension.
std::string shown_name(const DosName& name) {
  std::string base(name.chars, 8), extension(name.chars + 8, 3);
  base.erase(base.find_last_not_of(' ') + 1);
  size_t end = extension.find_last_not_of(' ');
  extension.erase(end == std::string::npos ? 0 : end + 1);
  return extension.empty() ? base : base + "." + extension;
}

// The host directory a drive is mounted on for this run, or empty.
const std::string& drive_mount(int drive) {
  const std::string& run_mount = machine_host->run_mount[drive];
  return run_mount.empty() ? machine->settings.mount[drive] : run_mount;
}

// Whether this run reaches `drive`: mounted for the run or in the
// settings, or C: on the run's own host directory.
bool drive_reachable(int drive) {
  if (drive < 0 || drive >= kDriveCount) return false;
  return !drive_mount(drive).empty() ||
         (drive == kDriveC && !machine_host->host_cwd.empty());
}

// The host directory of a drive, with every link resolved; empty when it
// does not exist.
std::string drive_root(int drive) {
  const std::string& mount = drive_mount(drive);
  const std::string& directory = mount.empty() ? machine_host->host_cwd : mount;
  char real[PATH_MAX];
  if (!realpath(directory.c_str(), real)) return "";
  return real;
}

bool inside(const std::string& root, const std::string& path) {
  if (path.compare(0, root.size(), root) != 0) return false;
  return path.size() == root.size() || root == "/" || path[root.size()] == '/';
}

// Looks `pattern` up in the host directory `directory`: the first entry in
// sorted order whose DOS name matches, of the wanted kind, that stays
// inside `root`; `real_path` is where it leads with every link resolved.
bool find_entry(const std::string& root, const std::string& directory,
                const DosName& pattern, bool want_directory,
                std::string* host_name, DosName* found,
                std::string* real_path) {
  DIR* listing = opendir(directory.c_str());
  if (!listing) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) names.push_back(entry->d_name);
  closedir(listing);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    DosName dos;
    if (!parse_name(name, false, &dos) || !matches(pattern, dos)) continue;
    std::string path = directory + "/" + name;
    char real[PATH_MAX];
    struct stat info;
    if (!realpath(path.c_str(), real) || !inside(root, real) ||
        stat(real, &info) != 0)
      continue;
    if (want_directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
      continue;
    *host_name = name;
    *found = dos;
    *real_path = real;
    return true;
  }
  return false;
}

struct Resolved {
  int drive = 0;
  std::string host_path;      // the real host path
  std::string dos_directory;  // the DOS form, as a current directory
};

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\' || text[i] == '/') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Resolves a DOS path to a directory (`want_directory`) or to a file.
bool resolve(const char* path, bool want_directory, Resolved* out) {
  size_t length = strnlen(path, kMaxPath + 1);
  if (length == 0 || length > kMaxPath) return false;
  std::string text(path, length);
  int drive = machine->dos.current_drive;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter -= 0x20;
    if (letter < 'A' || letter > 'Z') return false;
    drive = letter - 'A';
    text.erase(0, 2);
  }
  if (!drive_reachable(drive) || text.empty()) return false;
  std::string root = drive_root(drive);
  if (root.empty()) return false;

  std::vector<std::string> steps;
  bool absolute = text[0] == '\\' || text[0] == '/';
  if (absolute) {
    text.erase(0, 1);
  } else if (!machine->dos.current_directory[drive].empty()) {
    steps = split(machine->dos.current_directory[drive]);
  }
  size_t first_own = steps.size();
  if (!text.empty()) {
    std::vector<std::string> own = split(text);
    // A directory may be named with a separator after it.
    if (want_directory && own.size() > 1 && own.back().empty()) own.pop_back();
    steps.insert(steps.end(), own.begin(), own.end());
  } else if (!want_directory) {
    return false;
  }

  std::vector<std::string> host_names, dos_names;
  // Where host_names leads, resolved, when the last step found an entry
  // (empty after a "." or ".."): the path then needs no resolving again.
  std::string real_path;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    bool last = i + 1 == steps.size();
    bool file = last && !want_directory;
    if (step == "." || step == "..") {
      if (file) return false;
      real_path.clear();
      if (step == "..") {
        if (host_names.empty()) return false;
        host_names.pop_back();
        dos_names.pop_back();
      }
      continue;
    }
    DosName pattern, found;
    if (!parse_name(step, file && i >= first_own, &pattern)) return false;
    std::string directory = root;
    for (const std::string& name : host_names) directory += "/" + name;
    std::string host_name;
    if (!find_entry(root, directory, pattern, !file, &host_name, &found,
                    &real_path))
      return false;
    host_names.push_back(host_name);
    dos_names.push_back(shown_name(found));
  }
  if (host_names.empty()) {
    real_path = root;
  } else if (real_path.empty()) {
    std::string host_path = root;
    for (const std::string& name : host_names) host_path += "/" + name;
    char real[PATH_MAX];
    if (!realpath(host_path.c_str(), real) || !inside(root, real)) return false;
    real_path = real;
  }
  out->drive = drive;
  out->host_path = real_path;
  out->dos_directory.clear();
  for (size_t i = 0; i < dos_names.size(); ++i)
    out->dos_directory += (i ? "\\" : "") + dos_names[i];
  return true;
}

// Keeps `path` in full, with its drive and from the root, as the request
// the run made last: every file opened, a directory or drive only when it
// is refused (a program's last step puts its directory back).
void note_request(const char* path) {
  std::string text(path, strnlen(path, kMaxPath + 1));
  int drive = machine->dos.current_drive;
  if (text.size() >= 2 && text[1] == ':') {
    drive = (text[0] & ~0x20) - 'A';
    text.erase(0, 2);
  }
  if (drive < 0 || drive >= kDriveCount) return;
  if (text.empty() || (text[0] != '\\' && text[0] != '/')) {
    const std::string& current = machine->dos.current_directory[drive];
    text = (current.empty() ? "" : "\\" + current) + "\\" + text;
  }
  // As DOS shows a name: upper case, '\\' between the parts, no blanks
  // (a name padded to 8.3).
  std::string shown;
  for (char c : text)
    if (c != ' ')
      shown += c == '/' ? '\\' : c >= 'a' && c <= 'z' ? char(c - 0x20) : c;
  text = shown;
  HostRunState& state = host_run_state();
  state.dos_request = std::string(1, char('A' + drive)) + ":" + text;
  state.dos_request_drive = drive;
}

}  // namespace

uint8_t dos_get_current_drive() { return machine->dos.current_drive; }

uint8_t dos_select_drive(uint8_t drive) {
  if (drive_reachable(drive)) {
    machine->dos.current_drive = drive;
  } else if (drive < kDriveCount) {
    host_run_state().dos_request = std::string(1, char('A' + drive)) + ":";
    host_run_state().dos_request_drive = drive;
  }
  int drives = kMinimumDrives;
  for (int d = 0; d < kDriveCount; ++d)
    if (drive_reachable(d) && d + 1 > drives) drives = d + 1;
  return static_cast<uint8_t>(drives);
}

bool dos_get_current_directory(uint8_t drive, char* buffer) {
  int index = drive == 0 ? machine->dos.current_drive : drive - 1;
  if (!drive_reachable(index)) return false;
  const std::string& directory = machine->dos.current_directory[index];
  size_t length = std::min(directory.size(), kMaxDirectory);
  memcpy(buffer, directory.data(), length);
  buffer[length] = '\0';
  return true;
}

bool dos_change_directory(const char* path) {
  Resolved resolved;
  if (!resolve(path, true, &resolved) ||
      resolved.dos_directory.size() > kMaxDirectory) {
    note_request(path);
    return false;
  }
  machine->dos.current_directory[resolved.drive] = resolved.dos_directory;
  return true;
}

bool dos_open_file(const char* path, uint8_t access, uint16_t* handle) {
  note_request(path);
  if ((access & 0x07) != 0) return false;
  Resolved resolved;
  if (!resolve(path, false, &resolved)) return false;
  HostRunState& state = host_run_state();
  for (int slot = 0; slot < kFileHandleCount; ++slot) {
    if (state.files[slot] >= 0) continue;
    int fd = open(resolved.host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    state.files[slot] = fd;
    *handle = static_cast<uint16_t>(kFirstFileHandle + slot);
    return true;
  }
  return false;
}

bool dos_read_file(uint16_t handle, void* buffer, uint16_t count,
                   uint16_t* bytes_read) {
  int slot = handle - kFirstFileHandle;
  if (slot < 0 || slot >= kFileHandleCount) return false;
  int fd = host_run_state().files[slot];
  if (fd < 0) return false;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < count) {
    ssize_t got = read(fd, bytes + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  *bytes_read = static_cast<uint16_t>(total);
  return true;
}

void dos_files_close_all() {
  HostRunState& state = host_run_state();
  for (int& fd : state.files) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
