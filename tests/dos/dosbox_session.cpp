// Running DOSBox for the cross-checks, and reading back what the DOS tools
// wrote.
#include "tests/dos/dosbox_session.h"

#include <stdint.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/host/machine/machine.h"
#include "platform/host/video/video_layout.h"
#include "tests/support/run_program.h"

namespace {

// A saved screen holds one mode byte, 0x8000 bytes of text memory, then four planes of 0x10000
// bytes: 1 + 32768 + 262144 = 294913 bytes at the least.
constexpr size_t kTextMemorySize = 0x8000;
constexpr size_t kPlaneSize = 0x10000;

const char* const kDosFiles[] = {"VIEWPICT.EXE", "GRAFDUMP.COM", "SETMODE.COM",
                                 "PUTKEYS.COM",  "VIDSAVE.COM",  "LPTCAP.COM"};

// The longest a session may take before it counts as hung. Sessions
// normally end within seconds.
constexpr int kHangLimitSeconds = 120;

// Written on drive C: by the session's last command: DOSBox's own exit
// status does not tell whether it stopped on an error of its own.
constexpr const char* kEndMarker = "SESSION.END";

std::string configuration(const std::string& drive_c,
                          const std::vector<std::string>& commands) {
  // The quotes around the mounted path keep a host directory with spaces in its name one argument.
  std::string text =
      "[sdl]\noutput=surface\n"
      "[cpu]\ncycles=max\n"
      "[mixer]\nnosound=true\n"
      "[speaker]\npcspeaker=false\ntandy=off\n"
      "[midi]\nmpu401=none\nmididevice=none\n"
      "[autoexec]\n"
      "@echo off\n"
      "mount c \"" +
      drive_c +
      "\"\n"
      "c:\n";
  for (const std::string& command : commands) text += command + "\n";
  // The marker is written after the commands and before the exit, so a session that dies or hangs
  // in one of them leaves none.
  text += std::string("echo end> ") + kEndMarker + "\nexit\n";
  return text;
}

}  // namespace

std::string dosbox_program() { return DOSBOX_PROGRAM; }

void copy_dos_programs(const std::string& directory) {
  for (const char* name : kDosFiles) {
    // Without overwrite_existing a second copy into the same directory would throw; a missing
    // source file still does.
    std::filesystem::copy_file(
        std::string(DOS_PROGRAM_DIR) + "/" + name, directory + "/" + name,
        std::filesystem::copy_options::overwrite_existing);
  }
}

bool run_dosbox(const std::string& drive_c,
                const std::vector<std::string>& commands, std::string* log) {
  TempDir home;
  const std::string conf = home.path + "/session.conf";
  write_file(conf, configuration(drive_c, commands));
  // At the limit timeout ends DOSBox and exits with 124, which then counts as a failure like any
  // other nonzero status.
  RunResult result = run_program(
      {"/usr/bin/timeout", std::to_string(kHangLimitSeconds), dosbox_program(),
       "-conf", conf, "-noconsole"},
      "",
      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home.path});
  *log = result.out + result.err;
  const std::string marker = drive_c + "/" + kEndMarker;
  const bool ended = result.exit_code == 0 && std::filesystem::exists(marker);
  // A marker left behind would make a later session on the same directory look finished. Removing
  // one that does not exist is no error.
  std::filesystem::remove(marker);
  return ended;
}

// IF ERRORLEVEL 1 holds for 1 and above, so a return code of 3 is recorded as 1. As both lines
// append, `result_file` must not hold an earlier result: read_return_code looks at the first
// character only.
std::vector<std::string> command_with_return_code(
    const std::string& command, const std::string& result_file) {
  // The shell opens a redirection's file even when the IF is false, so
  // both lines append.
  return {command, "IF ERRORLEVEL 1 ECHO 1>> " + result_file,
          "IF NOT ERRORLEVEL 1 ECHO 0>> " + result_file};
}

int read_return_code(const std::string& path) {
  if (!std::filesystem::exists(path)) return -1;
  const std::string text = read_file(path);
  // An empty file, or one that starts with anything else, gives -1 like a missing one.
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return -1;
  return text[0] - '0';
}

std::vector<uint8_t> saved_screen_pixels(const std::string& path, int* width,
                                         int* height) {
  const std::string bytes = read_file(path);
  // Bytes past the last plane are ignored. `width` and `height` stay unset on each empty return.
  if (bytes.size() < 1 + kTextMemorySize + 4 * kPlaneSize) return {};
  const VideoLayout* layout = video_layout(static_cast<uint8_t>(bytes[0]));
  if (layout == nullptr || layout->text) return {};

  auto screen = std::make_unique<Machine>();
  screen->video.mode = layout->mode;
  std::memcpy(screen->adapter.text_memory, bytes.data() + 1, kTextMemorySize);
  for (int plane = 0; plane < 4; ++plane) {
    // Plane 2, for example, starts at byte 1 + 32768 + 2 * 65536 = 163841.
    std::memcpy(screen->adapter.planes[plane],
                bytes.data() + 1 + kTextMemorySize + plane * kPlaneSize,
                kPlaneSize);
  }
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t{layout->width} * layout->height);
  for (int y = 0; y < layout->height; ++y) {
    for (int x = 0; x < layout->width; ++x) {
      // Pixel (x, y) ends up at index y * width + x.
      pixels.push_back(layout_get_pixel(*screen, *layout, x, y));
    }
  }
  *width = layout->width;
  *height = layout->height;
  return pixels;
}
