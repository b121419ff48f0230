// The virtual PC as one value: its hardware state (video memory and
// registers, palettes, BIOS data, keyboard buffer), its DOS state, the
// running program's prefix and memory block, and its settings. Where it
// meets the host for one run is a record of its own
// (platform/host/run/machine_host.h). The services of the platform seam all
// work on the current machine, `machine`; a run attaches one loaded from a
// machine directory, a test attaches one it made in memory. The attached
// machine's video hardware is at a fixed place
// (platform/host/hardware/video_hardware.h).
#ifndef PLATFORM_HOST_MACHINE_MACHINE_H_
#define PLATFORM_HOST_MACHINE_MACHINE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "platform/host/hardware/palette_registers.h"
#include "platform/host/hardware/video_hardware.h"

constexpr int kDriveCount = 26;
constexpr int kDriveC = 2;            // drives count from 0 = A:
constexpr size_t kMaxDirectory = 63;  // longest current directory DOS keeps
constexpr int kPrinterCount = 3;
constexpr int kKeyBufferSize = 15;

// The BIOS keyboard buffer: key words, oldest first.
struct KeyBuffer {
  uint16_t keys[kKeyBufferSize] = {};
  uint8_t count = 0;
};

// DOS's own state that outlives a run.
struct DosState {
  uint8_t current_drive = kDriveC;
  // Current directory per drive, DOS form without drive and leading '\'
  // (upper case, '\' separators, empty at the root), kMaxDirectory
  // characters at most.
  std::string current_directory[kDriveCount];
};

// The settings file: what a user chooses with `pcsim set/mount/lpt`.
struct Settings {
  uint8_t dos_major = 3;
  uint8_t dos_minor = 30;
  uint16_t memory_kb = 640;
  // Host directory a drive is mounted on; empty for none. C: defaults to
  // the host's current directory of the run when not mounted.
  std::string mount[kDriveCount];
  // Printer routes: a file path (appended), a device, or "|command".
  // Empty means lptN.prn in the machine directory.
  std::string printer_route[kPrinterCount];
  // How long a printer may take no byte before it answers time-out.
  uint16_t printer_timeout_s = 5;
  // Whether a program that waits for a key at its terminal shows the
  // screen there for the wait: 1 on, 0 off.
  uint8_t wait_display = 1;
  // How long a command route's open job may get no byte before it ends;
  // 0: it ends only at lpt-end, reset or a route change.
  uint16_t print_job_idle_s = 5;
  // How long a print command may run on once it has taken its whole job.
  uint16_t print_command_timeout_s = 60;
  // The sheet a page goes on when the print does not choose one: 0
  // letter, 1 A4 (the settings table's words).
  uint8_t paper = 0;

  bool operator==(const Settings&) const = default;
};

// Where a machine keeps its video hardware: in storage of its own, or in a
// place it is given: `video_hardware`, the fixed place that the CPU path to
// video memory works on, for a machine to be attached. A copy gets storage
// of its own with the same contents, and an assignment copies the contents
// into the assigned machine's place, so that a Machine stays a value.
class VideoHardwareSlot {
 public:
  // In storage of its own, as switched on.
  VideoHardwareSlot();
  // In `place`, with what it holds.
  explicit VideoHardwareSlot(VideoHardware* place);
  VideoHardwareSlot(const VideoHardwareSlot& other);
  VideoHardwareSlot& operator=(const VideoHardwareSlot& other);

 private:
  // Declared before the references, which are bound to it.
  std::unique_ptr<VideoHardware> own_;  // empty when given a place
  VideoHardware& hardware_;

 public:
  AdapterState& adapter;
  BiosVideoState& video;
};

struct Machine : VideoHardwareSlot {
  // A machine as switched on, with video hardware of its own.
  Machine() = default;
  // A machine to attach: its video hardware is `video_hardware`, with what
  // that holds (as switched on when nothing has changed it yet).
  explicit Machine(VideoHardware* place) : VideoHardwareSlot(place) {}

  // The adapter's palettes (platform/host/hardware/palette_registers.h), at
  // the defaults of the mode until something sets them.
  PaletteState palette = default_palette(BiosVideoState().mode);
  KeyBuffer keyboard;
  DosState dos;
  Settings settings;

  // How many keys at the head of `keyboard` were handed over through the
  // key inbox (platform/host/run/key_inbox.h) and not yet taken: the
  // inbox keeps them, so a save leaves them out of the state file.
  uint8_t handed_keys = 0;
  // The running program's prefix (its command tail at 80h) and the size of
  // its memory block; not saved.
  uint8_t program_prefix[256] = {};
  uint16_t memory_block_paragraphs = 0;
};

// The machine the services work on. Its video hardware is `video_hardware`.
extern Machine* machine;

#endif  // PLATFORM_HOST_MACHINE_MACHINE_H_
