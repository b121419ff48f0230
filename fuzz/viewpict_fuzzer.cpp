// The viewer's whole run on an in-memory machine, from arbitrary input:
// the video mode and the machine's set-up, the command tail, the keys
// typed and the bytes of the image file all come from the fuzzer.
//
// Input: mode, flags, drives, page, cursor (2 bytes), tail (length byte
// and bytes), keys (length byte and bytes), then the file's bytes. The
// file is PIC.PCX in the root of C: and, as a hard link, in C:\PICS and
// D:\PICS, so that the names in the seeds find it.
//
// Beyond the sanitizers, every run must end through DOS with 0 or 1 and
// leave the video mode, the current drive and the start drive's directory
// as they were.
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/bios_video.h"
#include "platform/host/run/program_entry.h"
#include "programs/viewer/start_up.h"
#include "programs/viewer/viewer_data.h"
#include "tests/support/memory_machine.h"

namespace {

constexpr int kDriveD = 3, kDriveF = 5,
              kDriveJ = 9;  // C: is machine.h's kDriveC
constexpr size_t kBufferSize = viewpict::image_buffer_size;

// flags
constexpr uint8_t kDosVersionBits = 0x03;  // major 3, 2, 1 or 85h
constexpr uint8_t kSmallMemory = 0x04;     // 64 KB: the shrink is refused
constexpr uint8_t kInWork = 0x08;          // C: is in \WORK
constexpr uint8_t kOnDriveD = 0x10;        // D: is current
constexpr uint8_t kKeyBuffered = 0x20;     // a key waits in the buffer
constexpr int kSizeShift = 6;              // file cut or padded near the limit
// drives
constexpr uint8_t kBrokenF = 0x01;    // F: mounted on a missing directory
constexpr uint8_t kTenDrives = 0x02;  // J: mounted too
constexpr uint8_t kOnDriveJ = 0x04;   // and current
constexpr uint8_t kDeepStart = 0x08;  // C: in a directory of 63 characters

// The longest current directory DOS keeps.
constexpr const char* kDeepDirectory =
    "AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EE";

struct Drives {
  std::string root, c, d, file;
  Drives() {
    const char* base = getenv("TMPDIR");
    std::string name =
        std::string(base && *base ? base : "/tmp") + "/viewpict-fuzz-XXXXXX";
    char real[PATH_MAX];
    root = realpath(mkdtemp(name.data()), real);
    c = root + "/c";
    d = root + "/d";
    std::string deep = c + "/" + kDeepDirectory;
    for (char& ch : deep)
      if (ch == '\\') ch = '/';
    for (const std::string& dir : {c + "/PICS", c + "/WORK", d + "/PICS", deep})
      std::filesystem::create_directories(dir);
    file = c + "/PIC.PCX";
    close(open(file.c_str(), O_WRONLY | O_CREAT, 0644));
    std::filesystem::create_hard_link(file, c + "/PICS/PIC.PCX");
    std::filesystem::create_hard_link(file, d + "/PICS/PIC.PCX");
    std::filesystem::create_directories(root + "/outside");
    std::filesystem::copy_file(file, root + "/outside/PIC.PCX");
    std::filesystem::create_symlink("../outside/PIC.PCX", c + "/LINK.PCX");
    std::filesystem::create_directory_symlink("../outside", c + "/AWAY");
    std::filesystem::create_directory_symlink("..", d + "/UP");
  }
  ~Drives() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

// Set once the drives are made; opens before that are the harness's own.
const Drives* made_drives = nullptr;

Drives& drives() {
  static Drives made;
  made_drives = &made;
  return made;
}

bool inside(const std::string& directory, const char* path) {
  return strncmp(path, directory.c_str(), directory.size()) == 0 &&
         (path[directory.size()] == '/' || path[directory.size()] == '\0');
}

}  // namespace

extern "C" int __real_open(const char* path, int flags, ...);

// Every open of the process: what is opened must lie on C: or D:.
extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = mode_t(va_arg(arguments, int));
    va_end(arguments);
  }
  char real[PATH_MAX];
  if (made_drives && realpath(path, real)) {
    const Drives& d = *made_drives;
    FUZZ_CHECK(inside(d.c, real) || inside(d.d, real) || !inside(d.root, real),
               "no file outside the drives is opened");
  }
  return __real_open(path, flags, mode);
}

namespace {

void write_image(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  FUZZ_CHECK(fd >= 0, "the image file can be written");
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()),
             "the image file can be written");
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kMajors[] = {3, 2, 1, 0x85};
  FuzzInput in(data, size);
  const uint8_t mode = in.byte();
  const uint8_t flags = in.byte();
  const uint8_t mounts = in.byte();
  const uint8_t page = in.byte() & 7;
  const uint16_t cursor = in.word();
  const std::string tail = in.text(255);
  const std::string keys = in.text(7);
  std::string file = in.rest();
  const int size_choice = flags >> kSizeShift;
  if (size_choice != 0)
    file.resize(size_choice == 1   ? kBufferSize
                : size_choice == 2 ? kBufferSize + 1
                                   : kBufferSize - 1);

  Drives& d = drives();
  write_image(d.file, file);
  MemoryMachine pc(d.c);
  Machine& m = pc.state();
  m.settings.mount[kDriveC] = d.c;
  m.settings.mount[kDriveD] = d.d;
  if (mounts & kBrokenF) m.settings.mount[kDriveF] = d.root + "/missing";
  if (mounts & kTenDrives) m.settings.mount[kDriveJ] = d.d;
  m.settings.dos_major = kMajors[flags & kDosVersionBits];
  m.settings.dos_minor = 0;
  if (flags & kSmallMemory) m.settings.memory_kb = 64;
  m.memory_block_paragraphs = largest_program_block(m.settings);
  if (flags & kInWork) m.dos.current_directory[kDriveC] = "WORK";
  if (mounts & kDeepStart) m.dos.current_directory[kDriveC] = kDeepDirectory;
  if (flags & kOnDriveD) m.dos.current_drive = kDriveD;
  if ((mounts & kTenDrives) && (mounts & kOnDriveJ))
    m.dos.current_drive = kDriveJ;

  bios_set_video_mode(mode);
  bios_select_display_page(page);
  bios_set_cursor_position(page, cursor);
  if (flags & kKeyBuffered) {
    const uint16_t key = 0x1C0D;
    pc.buffer_keys(&key, 1);
  }
  pc.set_command_tail(tail);
  pc.feed_keys(keys);

  const uint8_t mode_before = m.video.mode;
  const uint8_t drive_before = m.dos.current_drive;
  const std::string directory_before = m.dos.current_directory[drive_before];
  const int code = pc.run(viewpict::viewer_main);

  FUZZ_CHECK(code == 0 || code == 1, "the run ends through DOS with 0 or 1");
  FUZZ_CHECK(m.video.mode == mode_before, "the video mode is never set");
  FUZZ_CHECK(m.dos.current_drive == drive_before,
             "the start drive is put back");
  FUZZ_CHECK(m.dos.current_directory[drive_before] == directory_before,
             "the start directory is put back");
  return 0;
}
