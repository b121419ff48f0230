// GRAFDUMP's whole run on an in-memory machine, from arbitrary input: the
// video mode, the command tail, the keys typed and the screen's bytes all
// come from the fuzzer; the printers write into memory and fill up after a
// while, like a full disk.
//
// Input: mode, flags, page, cursor (2 bytes), tail (length byte and
// bytes), keys (length byte and bytes), then the bytes that fill video
// memory (repeated to its end).
//
// Beyond the sanitizers, every run must end through DOS with 0 or 1, leave
// the video mode as it was and the screen untouched when it showed
// nothing, and send each printer nothing but whole PCL transfer-raster
// rows (tests/support/raster_rows.h). Only a printer that failed may end
// inside a row, and a failure fails the run.
#include <string.h>

#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/bios_video.h"
#include "platform/host/run/program_entry.h"
#include "programs/rasterprint/start_up.h"
#include "tests/support/memory_machine.h"
#include "tests/support/raster_rows.h"

namespace {

// flags
constexpr uint8_t kDosVersionBits = 0x03;  // major 3, 2, 1 or 85h
constexpr uint8_t kSmallMemory = 0x04;     // 4 KB: even 405 paragraphs fail
constexpr uint8_t kKeyBuffered = 0x08;     // a key waits in the buffer
constexpr uint8_t kDeadPrinter = 0x10;     // the printer takes nothing
constexpr uint8_t kSmallPrinter = 0x20;    // the printer fills after 8 KB

// Where a printer fills up; keeps the slowest prints (ASPECT=1,1,1024,1024
// over 640 × 480) from running for minutes.
constexpr size_t kPrinterCapacity = 64 * 1024;
constexpr size_t kSmallCapacity = 8 * 1024;

// Fills `size` bytes with `pattern` over and over, by doubling copies (a
// byte loop here would cost more than the run itself).
void fill_repeated(uint8_t* out, size_t size, const std::string& pattern) {
  size_t filled = pattern.size() < size ? pattern.size() : size;
  memcpy(out, pattern.data(), filled);
  while (filled < size) {
    const size_t step = filled < size - filled ? filled : size - filled;
    memcpy(out + filled, out, step);
    filled += step;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kMajors[] = {3, 2, 1, 0x85};
  FuzzInput in(data, size);
  const uint8_t mode = in.byte();
  const uint8_t flags = in.byte();
  const uint8_t page = in.byte() & 7;
  const uint16_t cursor = in.word();
  const std::string tail = in.text(255);
  const std::string keys = in.text(7);
  const std::string screen = in.rest();

  MemoryMachine pc;
  Machine& m = pc.state();
  m.settings.dos_major = kMajors[flags & kDosVersionBits];
  m.settings.dos_minor = 0;
  if (flags & kSmallMemory) m.settings.memory_kb = 4;
  m.memory_block_paragraphs = largest_program_block(m.settings);
  bios_set_video_mode(mode);
  bios_select_display_page(page);
  bios_set_cursor_position(page, cursor);
  if (!screen.empty()) {
    uint8_t* memory[] = {m.adapter.text_memory, m.adapter.planes[0],
                         m.adapter.planes[1], m.adapter.planes[2],
                         m.adapter.planes[3]};
    const size_t sizes[] = {sizeof m.adapter.text_memory, 0x10000, 0x10000,
                            0x10000, 0x10000};
    for (int i = 0; i < 5; ++i) fill_repeated(memory[i], sizes[i], screen);
  }
  if (flags & kKeyBuffered) {
    const uint16_t key = 0x1C0D;
    pc.buffer_keys(&key, 1);
  }
  const size_t capacity = flags & kDeadPrinter    ? 0
                          : flags & kSmallPrinter ? kSmallCapacity
                                                  : kPrinterCapacity;
  std::string printed[kPrinterCount];
  bool refused[kPrinterCount] = {};
  pc.host().printer_sink = [&](int printer, const uint8_t* bytes,
                               size_t count) {
    if (printed[printer].size() + count > capacity) {
      refused[printer] = true;
      return false;
    }
    printed[printer].append(reinterpret_cast<const char*>(bytes), count);
    return true;
  };
  pc.set_command_tail(tail);
  pc.feed_keys(keys);

  const uint8_t mode_before = m.video.mode;
  static AdapterState before;  // 288 KB: too large for the stack
  before = m.adapter;
  const int code = pc.run(grafdump::dump_main);

  FUZZ_CHECK(code == 0 || code == 1, "the run ends through DOS with 0 or 1");
  FUZZ_CHECK(m.video.mode == mode_before, "the video mode is never set");
  if (pc.console_text.empty())
    FUZZ_CHECK(
        memcmp(before.text_memory, m.adapter.text_memory,
               sizeof before.text_memory) == 0 &&
            memcmp(before.planes, m.adapter.planes, sizeof before.planes) == 0,
        "a run that shows nothing leaves video memory as it was");
  int printers_used = 0;
  for (int p = 0; p < kPrinterCount; ++p) {
    printers_used += !printed[p].empty() || refused[p];
    const RasterSplit split = split_raster_rows(printed[p], nullptr, nullptr);
    FUZZ_CHECK(split == RasterSplit::kWholeRows ||
                   (refused[p] && split == RasterSplit::kCutShort),
               "the printer receives whole raster rows only");
    // A chunk refused at the end, after the program, fails the process.
    if (refused[p])
      FUZZ_CHECK(code == 1 || !pc.printer_error.empty(),
                 "a printer that failed fails the run");
  }
  FUZZ_CHECK(printers_used <= 1, "one printer at most is used");
  return 0;
}
