// The view command: the whole road from a PCX file on the host to the
// picture as it looked. The mode that the file's packing and size need is
// set, the real viewer draws the file as a program run, the file's own
// palette is loaded, and the screen is written to a PNG or drawn in the
// terminal.
//
// The viewer reaches the file under a DOS name of its own: a copy named
// VIEW.PCX in a temporary directory, mounted for that run only on the
// first drive from D: that the settings leave free. The machine lock is
// not held while the viewer runs, since the viewer takes it itself.
#include "tools/pcsim/commands/view_command.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "programs/viewer/viewer_limits.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/video/palette.h"
#include "platform/host/storage/whole_file.h"
#include "tools/pcsim/formats/pcx_file.h"
#include "tools/pcsim/commands/picture_mode.h"
#include "tools/pcsim/commands/screen_commands.h"
#include "tools/pcsim/commands/show_command.h"

namespace pcsim {
namespace {

constexpr char kViewName[] = "VIEW.PCX";
// The largest file viewpict reads (its image buffer); it refuses a longer
// one with error 896.

// The viewer beside this pcsim.
std::string viewer_path() {
  std::error_code code;
  std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", code);
  return code ? "" : (self.parent_path() / "viewpict").string();
}

// The first drive from D: that no setting mounts, or -1.
int free_drive(const Machine& m) {
  for (int d = 3; d < kDriveCount; ++d)
    if (m.settings.mount[d].empty()) return d;
  return -1;
}

// A temporary directory holding the picture as VIEW.PCX, removed with it.
struct PictureDirectory {
  std::string path;
  bool make(const std::string& bytes) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pcsim-view-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    path = pattern;
    std::string error;
    return replace_whole_file(path + "/" + kViewName, bytes, &error);
  }
  ~PictureDirectory() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Runs the viewer on drive `drive`'s VIEW.PCX, with `directory` mounted
// there for the run and no keyboard input; its exit status, or -1 when it
// could not be started.
int run_viewer(const std::string& viewer, int drive,
               const std::string& directory) {
  std::string mount = drive_name(drive) + directory;
  std::string name = drive_name(drive) + "\\VIEW";
  fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    setenv("PCSIM_RUN_MOUNT", mount.c_str(), 1);
    execl(viewer.c_str(), "viewpict", name.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (!WIFEXITED(status))
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

}  // namespace

int run_view(const Command& c, const Args& a) {
  if (a.empty() || a.size() > 2)
    return usage_error(c, "a PCX file, and an OUT.png or nothing, expected");
  const std::string& file = a[0];
  std::string bytes, error;
  PcxHeader header;
  uint8_t mode = 0;
  if (read_whole_file(file, &bytes, &error, FileKinds::kAny) != FileRead::kRead)
    return failure(c, "cannot read " + file);
  if (!parse_pcx_header(bytes, &header, &error))
    return failure(c, file + ": " + error);
  if (bytes.size() > viewpict::image_buffer_size)
    return failure(c, file + " is " + std::to_string(bytes.size()) +
                          " bytes; viewpict shows files of up to " +
                          std::to_string(viewpict::image_buffer_size));
  if (!choose_picture_mode(header, &mode, &error))
    return failure(c, file + ": " + error);
  // A file without a palette was drawn for the mode's defaults, which the
  // mode set brings: then no colours are loaded.
  std::vector<RgbColour> colours;
  std::string no_palette;
  pcx_palette(bytes, header, &colours, &no_palette);
  std::string viewer = viewer_path();
  if (viewer.empty() || access(viewer.c_str(), X_OK) != 0)
    return failure(c, "cannot find viewpict beside pcsim");

  if (!open_machine(c, true)) return kFailure;
  int drive = free_drive(session());
  if (drive < 0)
    return failure(
        c, "every drive from D: is mounted; none is free for the picture");
  bios_set_video_mode(mode);
  if (save_machine(c, true) != kSuccess) return kFailure;
  machine_unlock();
  printf("mode %u\n", mode);

  PictureDirectory directory;
  if (!directory.make(bytes))
    return failure(c, "cannot make a temporary directory for the picture");
  int status = run_viewer(viewer, drive, directory.path);
  if (status < 0) return failure(c, "cannot run " + viewer);
  if (status != 0)
    return failure(c, "viewpict failed on " + file + " (exit code " +
                          std::to_string(status) + ")");

  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  palette_load(&m.palette, m.video.mode, colours.data(), int(colours.size()));
  if (save_machine(c, true) != kSuccess) return kFailure;
  return a.size() == 2 ? write_screenshot(c, a[1]) : show_screen_here(c);
}

}  // namespace pcsim
