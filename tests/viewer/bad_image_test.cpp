// Hostile picture files through the real viewpict in mode 19, where a
// screen byte is a pixel: every header field at 0 and at its largest
// value, runs that cross the end of the video segment, files cut short
// anywhere, and the sizes around the buffer's limits. Each case gives the
// exit code, the number shown and what the screen must hold afterwards,
// built up from the screen before it by the writes the case implies.
#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "programs/viewer/viewer_limits.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr size_t kBufferSize = viewpict::image_buffer_size;
constexpr size_t kHeaderSize = 128;

using Bytes = std::vector<uint8_t>;
using Screen = std::vector<uint8_t>;  // the bytes of A000h that are pixels

// Video memory as the run leaves it: a 64-KB segment of which the first
// 64,000 bytes are the screen.
void write_wrapping(Screen& screen, size_t offset, const Bytes& bytes) {
  for (uint8_t b : bytes) {
    offset &= 0xFFFF;
    if (offset < screen.size()) screen[offset] = b;
    ++offset;
  }
}

// Literal data placed row by row: `per_row` bytes from column x of each
// row, from row `first` on, while rows up to `last` and data remain.
void rows_of(Screen& screen, const Bytes& data, int x, int first, int last,
             size_t per_row) {
  size_t at = 0;
  for (int row = first; row <= last && at < data.size(); ++row) {
    const size_t n = std::min(per_row, data.size() - at);
    write_wrapping(screen, size_t(row) * kWidth + x,
                   Bytes(data.begin() + at, data.begin() + at + n));
    at += n;
  }
}

// Literal data bytes: varied values, all below C0h, none a screen value.
Bytes literals(size_t count) {
  Bytes data(count);
  for (size_t i = 0; i < count; ++i)
    data[i] = uint8_t(0x20 + (i * 7 + i / 320) % 0x90);
  return data;
}

// The well-formed file the field cases start from: 3 rows of 320
// literal bytes, from column 8 of row 10 to row 12.
const Bytes kRows = literals(3 * 320);
Bytes base_file() {
  PcxFields h;
  h.x_min = 8;
  h.y_min = 10;
  h.x_max = 327;
  h.y_max = 12;
  h.bytes_per_line = 320;
  return pcx_file(h, kRows);
}

Bytes with_field(size_t offset, size_t width, uint16_t value) {
  Bytes file = base_file();
  file[offset] = value & 0xFF;
  if (width == 2) file[offset + 1] = value >> 8;
  return file;
}

Bytes with_header(uint16_t x_min, uint16_t y_min, uint16_t y_max,
                  uint16_t bytes_per_line, const Bytes& data) {
  PcxFields h;
  h.x_min = x_min;
  h.y_min = y_min;
  h.y_max = y_max;
  h.bytes_per_line = bytes_per_line;
  return pcx_file(h, data);
}

Bytes cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// Runs of 63 bytes of `value`, `count` times.
Bytes runs(int count, uint8_t value) {
  Bytes data;
  for (int i = 0; i < count; ++i) {
    data.push_back(0xFF);
    data.push_back(value);
  }
  return data;
}

const auto nothing = [](Screen&) {};
const auto base_rows = [](Screen& s) { rows_of(s, kRows, 8, 10, 12, 320); };

struct Case {
  std::string what;
  Bytes file;
  int exit_code;
  int error_shown;
  std::function<void(Screen&)> writes;
};

// A file the viewer takes: it ends with 0, shows no number and makes the
// writes given.
Case drawn(const std::string& what, const Bytes& file,
           std::function<void(Screen&)> writes) {
  return {what, file, 0, 0, std::move(writes)};
}

// A file the viewer refuses with error `error`: it ends with 1 and draws
// nothing.
Case refused(const std::string& what, const Bytes& file, int error) {
  return {what, file, 1, error, nothing};
}

std::vector<Case> field_cases() {
  // Fields the viewer never reads: the picture is drawn as without change.
  const struct {
    const char* name;
    size_t offset, width;
  } ignored[] = {
      {"manufacturer", 0, 1},  {"version", 1, 1},
      {"encoding", 2, 1},      {"bits per pixel", 3, 1},
      {"Xmax", 8, 2},          {"horizontal dpi", 12, 2},
      {"vertical dpi", 14, 2}, {"palette", 16, 2},
      {"palette end", 62, 2},  {"reserved", 64, 1},
      {"planes", 65, 1},       {"palette info", 68, 2},
      {"filler", 70, 2},       {"filler end", 126, 2},
  };
  std::vector<Case> cases;
  for (const auto& f : ignored)
    for (uint16_t value : {uint16_t(0), uint16_t(f.width == 1 ? 0xFF : 0xFFFF)})
      cases.push_back(drawn(std::string(f.name) + " = " + std::to_string(value),
                            with_field(f.offset, f.width, value), base_rows));
  cases.push_back(drawn("Xmin = 0", with_field(4, 2, 0),
                        [](Screen& s) { rows_of(s, kRows, 0, 10, 12, 320); }));
  cases.push_back(drawn("Xmin = FFFFh", with_field(4, 2, 0xFFFF), nothing));
  cases.push_back(drawn("Ymin = 0", with_field(6, 2, 0),
                        [](Screen& s) { rows_of(s, kRows, 8, 0, 12, 320); }));
  cases.push_back(drawn("Ymin = FFFFh", with_field(6, 2, 0xFFFF), nothing));
  cases.push_back(
      drawn("Ymax = 0 (the last row)", with_field(10, 2, 0), base_rows));
  cases.push_back(drawn("Ymax = FFFFh", with_field(10, 2, 0xFFFF), nothing));
  cases.push_back(drawn("BytesPerLine = 0: a row per code",
                        with_field(66, 2, 0),
                        [](Screen& s) { rows_of(s, kRows, 8, 10, 12, 1); }));
  cases.push_back(
      drawn("BytesPerLine = FFFFh: one long row", with_field(66, 2, 0xFFFF),
            [](Screen& s) { write_wrapping(s, 10 * kWidth + 8, kRows); }));
  return cases;
}

std::vector<Case> data_cases() {
  std::vector<Case> cases;
  const Bytes across = runs(40, 0x77);  // 2,520 bytes from row 199
  cases.push_back(drawn("runs across the end of the segment",
                        with_header(0, 199, 199, 0xFFFF, across),
                        [](Screen& s) {
                          write_wrapping(s, 199 * kWidth, Bytes(40 * 63, 0x77));
                        }));
  const Bytes base = base_file();
  cases.push_back(refused("0 bytes", {}, 892));
  cases.push_back(drawn("1 byte", cut(base, 1), nothing));
  cases.push_back(drawn("cut inside the header", cut(base, 64), nothing));
  cases.push_back(drawn("128 bytes: a header alone", cut(base, 128), nothing));
  cases.push_back(
      drawn("129 bytes: one data byte", cut(base, 129), [](Screen& s) {
        rows_of(s, Bytes(kRows.begin(), kRows.begin() + 1), 8, 10, 12, 320);
      }));
  cases.push_back(
      drawn("cut inside a row", cut(base, kHeaderSize + 500), [](Screen& s) {
        rows_of(s, Bytes(kRows.begin(), kRows.begin() + 500), 8, 10, 12, 320);
      }));
  cases.push_back(
      drawn("cut after a run's count byte",
            with_header(0, 10, 12, 320, Bytes{0x41, 0xC5}),
            [](Screen& s) { write_wrapping(s, 10 * kWidth, Bytes{0x41}); }));
  const Bytes full = literals(kBufferSize - kHeaderSize);
  cases.push_back(
      drawn("55,815 bytes: the whole buffer", with_header(0, 10, 0, 320, full),
            [full](Screen& s) { rows_of(s, full, 0, 10, kHeight - 1, 320); }));
  cases.push_back(refused(
      "55,816 bytes: one too many",
      with_header(0, 10, 0, 320, literals(kBufferSize + 1 - kHeaderSize)),
      896));
  return cases;
}

// The text cells of mode 19 where error numbers begin: row 23.
bool in_error_cells(size_t offset) {
  const size_t x = offset % kWidth, y = offset / kWidth;
  return y >= 184 && y < 192 && x < 56;
}

void run_cases(const std::vector<Case>& cases) {
  Screen before(kWidth * kHeight);
  for (size_t i = 0; i < before.size(); ++i)
    before[i] = uint8_t(1 + (i * 3 + i / kWidth) % 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine m;
    m.pcsim({"mode", "19"});
    m.draw(before, kWidth, kHeight);
    write_file(m.work_dir.path + "/PIC.PCX", c.file);
    const RunResult run = m.run({"viewpict", "PIC"}, "k");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    std::string shown;
    for (char ch : run.out)
      if (ch != ' ' && ch != '\n') shown += ch;
    EXPECT_EQ(shown, c.error_shown ? std::to_string(c.error_shown) : "");

    Screen want = before;
    c.writes(want);
    const Screen after = m.pixels();
    ASSERT_EQ(after.size(), want.size());
    size_t wrong = 0, first_wrong = 0;
    bool error_cells_changed = false;
    for (size_t i = 0; i < after.size(); ++i) {
      if (c.error_shown && in_error_cells(i)) {
        error_cells_changed |= after[i] != before[i];
      } else if (after[i] != want[i] && wrong++ == 0) {
        first_wrong = i;
      }
    }
    EXPECT_EQ(wrong, 0u) << "first at column " << first_wrong % kWidth
                         << ", row " << first_wrong / kWidth;
    EXPECT_EQ(error_cells_changed, c.error_shown != 0);
  }
}

TEST(BadImage, EveryHeaderFieldAtZeroAndAtItsLargest) {
  run_cases(field_cases());
}

TEST(BadImage, DataThatRunsOffOrStopsShort) { run_cases(data_cases()); }

}  // namespace
