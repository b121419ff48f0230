// The drive commands: host directories mounted as DOS drives, and the
// current drive and directory.
#include "tools/pcsim/commands/drive_commands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "platform/host/run/program_entry.h"

namespace pcsim {

// Checks both arguments before open_machine, so a bad drive or directory is refused without the
// machine being opened. With no arguments it lists the drives and saves nothing.
int run_mount(const Command& c, const Args& a) {
  int drive = 0;
  if (a.size() != 0 && a.size() != 2)
    return usage_error(c, "a drive and a directory, or nothing");
  if (a.size() == 2 && !parse_drive(a[0], &drive))
    return usage_error(c, "\"" + a[0] + "\" is no drive; drives are A: to Z:");
  std::string directory;
  if (a.size() == 2) {
    std::error_code code;
    // canonical gives an absolute path free of symbolic links, so the mount means the same
    // directory wherever a later run is started.
    directory = std::filesystem::canonical(a[1], code).string();
    // The first test must come before is_directory, which reuses `code` and would overwrite the
    // failure canonical left there.
    if (code || !std::filesystem::is_directory(directory, code))
      return failure(c, a[1] + " is not a directory");
    if (!storable(directory))
      return usage_error(c,
                         "a directory with control characters or end blanks "
                         "cannot be mounted");
  }
  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  if (a.empty()) {
    for (int d = 0; d < kDriveCount; ++d)
      if (drive_present(m, d))
        printf("%s %s\n", drive_name(d).c_str(),
               m.settings.mount[d].empty() ? "(each run's own directory)"
                                           : m.settings.mount[d].c_str());
    return kSuccess;
  }
  m.settings.mount[drive] = directory;
  // The old current directory belonged to whatever was mounted before; emptied, it stands for the
  // root of the new mount.
  m.dos.current_directory[drive].clear();
  return save_machine(c, true);
}

int run_unmount(const Command& c, const Args& a) {
  int drive = 0;
  if (a.size() != 1 || !parse_drive(a[0], &drive))
    return usage_error(c, "one drive expected, A: to Z:");
  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  // An empty mount string is the test here, not drive_present, so a drive that stands for each
  // run's own directory is refused as well.
  if (m.settings.mount[drive].empty())
    return failure(c, drive_name(drive) + " is not mounted");
  m.settings.mount[drive].clear();
  // Runs between the clearing and the save, so the rules see the drive without its directory and
  // what they change is saved with it.
  apply_start_rules(&m);
  return save_machine(c, true);
}

int run_cd(const Command& c, const Args& a) {
  if (a.size() > 1) return usage_error(c, "one [X:][PATH] expected");
  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  if (a.empty()) {
    char directory[64] = {};
    // Drive 0 means the current one in this DOS call, and the path comes back without drive or
    // leading backslash, so the printf adds both.
    dos_get_current_directory(0, directory);
    printf("%s\\%s\n", drive_name(dos_get_current_drive()).c_str(), directory);
    return kSuccess;
  }
  std::string path = a[0];
  int drive = dos_get_current_drive();
  if (path.size() >= 2 && path[1] == ':') {
    const std::string drive_part = path.substr(0, 2);
    if (!parse_drive(drive_part, &drive))
      return usage_error(c, "\"" + drive_part + "\" is no drive");
    if (!drive_present(m, drive))
      return failure(c, drive_name(drive) + " is not mounted");
    // Unlike CD in DOS, naming another drive also makes it the current one. If the directory then
    // fails, the function returns before save_machine.
    dos_select_drive(uint8_t(drive));
  }
  // Skips the directory change when nothing follows the drive: "D:" has size 2, not above 2, and
  // only selects the drive, while "D:\X" and "X" go on.
  if (path.size() > (path.size() >= 2 && path[1] == ':' ? 2u : 0u)) {
    if (drive == kDriveC && m.settings.mount[kDriveC].empty())
      return failure(c,
                     "C: is each run's own host directory and starts at "
                     "its root; mount C: to keep a directory");
    if (!dos_change_directory(path.c_str()))
      return failure(c, "no directory " + path);
  }
  return save_machine(c, true);
}

}  // namespace pcsim
