// Writes the fuzz targets' seed corpus: a few small inputs per target, each
// a plain case the fuzzer starts its mutations from, in the layout its
// harness reads. Run as make_fuzz_corpus DIR; each target's seeds go to
// DIR/<target>/.
#include <stdint.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/storage/settings_file.h"
#include "platform/host/storage/state_file.h"
#include "tests/support/pcx_writer.h"

namespace {

// Builds seeds as byte strings and writes one file for each. Layout helpers put a target's fields
// in the order its harness reads them, the groups below choose the cases, and seed does the
// writing. Nothing is read back, so a change to a harness's layout must be repeated in the helpers
// here. This directory is set once by main and shared by every call to seed, so it must be set
// before the first group runs.
std::string out_dir;

void seed(const std::string& target, const std::string& name,
          const std::string& bytes) {
  std::filesystem::create_directories(out_dir + "/" + target);
  // Binary mode keeps 0x0A and 0x0D bytes as they are. An existing file of the same name is
  // replaced, so names must differ within a target.
  std::ofstream(out_dir + "/" + target + "/" + name, std::ios::binary) << bytes;
}

// Low byte first, as FuzzInput::word reads it: 0x0102 becomes 02 01.
std::string word(uint16_t v) {
  return std::string{char(v & 0xFF), char(v >> 8)};
}

// A PCX file of 2 bits per pixel, then the data.
std::string pcx(uint16_t x_min, uint16_t y_min, uint16_t y_max,
                uint16_t bytes_per_line, const std::string& data) {
  // x_max is not set here and keeps the default of PcxFields.
  PcxFields h;
  h.x_min = x_min;
  h.y_min = y_min;
  h.y_max = y_max;
  h.bytes_per_line = bytes_per_line;
  h.bits_per_pixel = 2;
  return pcx_text(pcx_header(h)) + data;
}

// Rows of `bytes` encoded bytes each: runs of 63 and the rest.
std::string rows(int count, int bytes) {
  std::string data;
  for (int r = 0; r < count; ++r) {
    // A PCX run keeps its count in the low six bits, hence the limit of 63. A row of 80 becomes FF
    // for 63 bytes, then D1 for the other 17.
    for (int left = bytes; left > 0; left -= 63) {
      int n = left < 63 ? left : 63;
      data += char(0xC0 | n);
      // The value changes with row and run, so misplaced data shows: row 1 of 80 bytes holds 117,
      // then 54. Larger sums wrap to a byte.
      data += char(r * 37 + left);
    }
  }
  return data;
}

// Harness layout of the two program targets: mode, flags, [drives,] page,
// cursor, tail, keys, then the file or the screen bytes.
std::string viewer_input(uint8_t mode, uint8_t flags, uint8_t drives,
                         const std::string& tail, const std::string& keys,
                         const std::string& file) {
  // The fourth byte is page 0. Each text's length goes into one byte, so neither may pass 255
  // characters.
  return std::string{char(mode), char(flags), char(drives), 0} + word(0) +
         char(tail.size()) + tail + char(keys.size()) + keys + file;
}

std::string dump_input(uint8_t mode, uint8_t flags, const std::string& tail,
                       const std::string& screen) {
  // Page 0, the cursor word, and after the tail a key length of 0, so these seeds type no keys.
  return std::string{char(mode), char(flags), 0} + word(0x0102) +
         char(tail.size()) + tail + char(0) + screen;
}

void viewer_seeds() {
  const std::string picture = pcx(0, 0, 199, 80, rows(200, 80));
  // Rows 10 to 20 inclusive make 11, each a single run of 8 bytes.
  const std::string tiny = pcx(5, 10, 20, 8, rows(11, 8));
  seed("viewpict", "mode4-picture", viewer_input(4, 0, 0, " PIC", "", picture));
  seed("viewpict", "wait-key-directory",
       viewer_input(4, 0, 0, " WAIT KEY \\PICS\\PIC", "k", tiny));
  // The header spans one row, but the data holds four.
  seed("viewpict", "drive-prefix",
       viewer_input(19, 0x08, 0, " d:\\pics\\pic", "",
                    pcx(0, 0, 0, 320, rows(4, 320))));
  seed("viewpict", "planar-mode", viewer_input(18, 0, 0, " PIC.PCX", "", tiny));
  seed("viewpict", "text-mode", viewer_input(3, 0, 0, " PIC", "", tiny));
  seed("viewpict", "help", viewer_input(4, 0, 0, " /?", "", ""));
  seed("viewpict", "too-long", viewer_input(4, 0x80, 0, " PIC", "x", tiny));
  seed("viewpict", "at-limit", viewer_input(6, 0x40, 0, " PIC", "", tiny));
  seed("viewpict", "dot-steps",
       viewer_input(4, 0x18, 0x03, " C:\\PICS\\..\\PICS\\.\\PIC", "", tiny));
  // A run of five 12h bytes, a literal 01, then a run byte with count 0 and no value after it,
  // under a header of 0 bytes per line.
  seed("viewpict", "wildcard",
       viewer_input(14, 0, 0, " WAIT k P*", "",
                    pcx(0, 0, 3, 0, "\xC5\x12\x01\xC0")));
  seed("viewpict", "old-dos", viewer_input(4, 0x02, 0, " PIC", "", tiny));
  seed("viewpict", "small-memory", viewer_input(4, 0x04, 0, " PIC", "", tiny));
  // The header's first row, 479, lies below its last, 300.
  seed("viewpict", "high-rows",
       viewer_input(17, 0, 0x06, " C:PIC", "",
                    pcx(0, 479, 300, 80, rows(2, 80))));
  seed("viewpict", "header-ffff",
       viewer_input(13, 0, 0, " PIC", "",
                    std::string(128, '\xFF') + "\x01\x02"));
  seed("viewpict", "link-out", viewer_input(4, 0, 0, " LINK", "", tiny));
  seed("viewpict", "directory-link-out",
       viewer_input(4, 0, 0, " \\AWAY\\PIC", "", tiny));
  seed("viewpict", "up-and-out",
       viewer_input(4, 0x10, 0, " WAIT KEY D:\\UP\\OUTSIDE\\PIC", "", tiny));
  seed("viewpict", "deep-start",
       viewer_input(4, 0, 0x08, " WAIT KEY PIC", "k", tiny));
  seed("viewpict", "missing",
       viewer_input(16, 0x10, 0x01, " F:NOSUCH", "", ""));
}

void dump_seeds() {
  const std::string pattern = "\x1B\x55\xAA\x0F\x00\xF0";
  seed("grafdump", "mode4-defaults", dump_input(4, 0, "", pattern));
  seed("grafdump", "help", dump_input(4, 0, " /?", pattern));
  seed("grafdump", "whole-doubled",
       dump_input(6, 0, " WINDOW=0,0,0,0 ASPECT=1,1,2,2", pattern));
  seed("grafdump", "colour-port",
       dump_input(13, 0, " COLOR=-3 PORT=2", pattern));
  // Flag 0x20 limits the printer to 8 KB, so a longer print is refused partway.
  seed("grafdump", "widest-row",
       dump_input(18, 0x20, " W=0,0,639,3 ASPECT=1,1,1024,1", pattern));
  seed("grafdump", "flips",
       dump_input(19, 0, " w=10,20,30,40 c=200 a=2,3,-5,-7 p=3", pattern));
  seed("grafdump", "bad-number", dump_input(14, 0, " WINDOW=123456", pattern));
  seed("grafdump", "no-equals", dump_input(10, 0, " X=1,2", pattern));
  seed("grafdump", "text-mode", dump_input(3, 0, "", pattern));
  // Flag 0x10 gives a capacity of 0: the first byte sent is refused, and the harness then expects
  // a failed run.
  seed("grafdump", "dead-printer", dump_input(17, 0x10, " /COLOR=1", pattern));
  seed("grafdump", "old-dos", dump_input(5, 0x02, "", pattern));
  seed("grafdump", "ends", dump_input(9, 0, " COLOR=3;PORT=2\\x", pattern));
}

void storage_seeds() {
  Settings settings;
  settings.dos_major = 2;
  settings.dos_minor = 10;
  settings.memory_kb = 256;
  settings.mount[3] = "/tmp/pictures";
  settings.printer_route[0] = "/dev/null";
  settings.printer_route[1] = "|cat >/dev/null";
  // The first byte chooses the loader, here 0 for settings text. It is built by count because a
  // literal "\0" would convert to an empty string.
  seed("machine_storage", "settings",
       std::string(1, 0) + format_settings(settings));
  seed("machine_storage", "settings-by-hand",
       std::string(1, 0) +
           "# comment\n\n  dos-version = 3.3\r\nmemory=640\nmount C = "
           "/tmp\nlpt3 = out.prn\n");

  Machine m;
  m.video.mode = 18;
  m.video.active_page = 1;
  m.video.cursor_position[1] = 0x1C00;
  // The count must match the key slots filled below.
  m.keyboard.count = 2;
  m.keyboard.keys[0] = 0x1C0D;
  m.keyboard.keys[1] = 0x2567;
  m.dos.current_drive = 3;
  m.dos.current_directory[3] = "PICS\\SUB";
  m.adapter.text_memory[0x10] = 'A';
  m.adapter.planes[2][0x9600] = 0x3C;
  const std::string state = format_state(m);
  // Choice 2 takes the payload alone, so the 16-byte header and 4-byte checksum are cut off; the
  // harness builds both again around it.
  seed("machine_storage", "state-payload",
       std::string(1, 2) + state.substr(16, state.size() - 16 - 4));
  // Choice 1 passes bytes unchanged: a real header, then just the 48 bytes that follow it.
  seed("machine_storage", "state-header",
       std::string(1, 1) + state.substr(0, 64));
}

void pcl_seeds() {
  // The literal is split after \x1B because E is a hex digit and would join the escape.
  seed("pcl_raster", "raster-page",
       "\x1B"
       "E\x1B*t75R\x1B*r1A\x1B*b2W\xFF\x81\x1B*b1W\x18\x1B*rB\x0C");
  seed("pcl_raster", "compressed",
       "\x1B*t150R\x1B*r0A\x1B*b1M\x1B*b4W\x02\xAA\x00\x0F\x1B*b2M\x1B*"
       "b3W\xFE\x55\x01"
       "\x1B*b3M\x1B*b2W\x20\x7E\x1B*b2Y\x1B*rC");
  seed("pcl_raster", "cursor-moves",
       "\x1B*p300X\x1B*p200Y\x1B&a10H\x1B&a5V\x1B&u600D\x1B*r1A\x1B*r40S"
       "\x1B*b1W\x80Hello\x1B(s3B\x1B*rB");
  seed("pcl_raster", "cut-off", std::string("\x1B*r1A\x1B*b5W\x01", 9));
  std::string rows;
  // The 41 in the sequence must equal the bytes appended, or the next row's start would be read as
  // data.
  for (int r = 0; r < 4; ++r)
    rows += std::string("\x1B*b41W") + std::string(41, char(0x3C + r));
  seed("pcl_raster", "grafdump-rows", "\x1B*r0A" + rows + "\x1B*rB");
}

void pcsim_reader_seeds() {
  // The explicit length of 8, for 4 × 2 values, keeps the zero bytes that would otherwise end the
  // string.
  const std::string pgm =
      "P5\n# values 0 to 3\n4 2\n3\n" + std::string("\0\1\2\3\3\2\1\0", 8);
  seed("pcsim_readers", "pgm", std::string(1, 0) + pgm);
  seed("pcsim_readers", "pgm-huge",
       std::string(1, 0) + "P5 99999999999 -2 255 ");
  seed("pcsim_readers", "pgm-16-bit",
       std::string(1, 0) + "P5 1 1 65535 \xff\xff");
  seed("pcsim_readers", "escapes",
       std::string(1, 1) + "\\e*r1A\\x41\\101\\r\\n\\\\ plain");
  // An \x without digits, an octal value of 256, one more than a byte holds, and a lone backslash
  // at the end.
  seed("pcsim_readers", "escapes-bad", std::string(1, 1) + "\\x\\400\\");
  seed("pcsim_readers", "settings",
       std::string(1, 2) +
           "# mine\ndos-version = 5.0\nmemory = 512\nmount D = /tmp\nlpt2 = "
           "|lp\n");
}

// A 1-bit PCX of 8 × 1 with the 16 colours of `header` (48 bytes).
std::string palette_pcx(const std::string& header_colours) {
  std::string file(128, '\0');
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = 1;
  file.replace(8, 2, word(7));
  // The colours must be exactly 48 bytes; another length would shift what follows, including the
  // fields set next at 65 and 66.
  file.replace(16, 48, header_colours);
  file[65] = 1;
  file.replace(66, 2, word(2));
  return file + "\xC2\xFF";
}

void palette_seeds() {
  std::string colours;
  for (int i = 0; i < 48; ++i) colours += char(i * 5);
  seed("palette_files", "pcx-header", palette_pcx(colours));
  // Entries 0 to 7 black, 8 to 15 white: no palette for one bit.
  seed("palette_files", "pcx-one-colour",
       palette_pcx(std::string(24, '\0') + std::string(24, '\xFF')));
  // The marker and 256 × 3 colour bytes must be the last 769 bytes of the file, since this palette
  // is found from the end.
  std::string end = "\x0C";
  for (int i = 0; i < 768; ++i) end += char(i * 3);
  std::string eight = palette_pcx(std::string(48, '\0'));
  eight[3] = 8;
  seed("palette_files", "pcx-end", eight + end);
  seed("palette_files", "ppm-plain", "P3\n# two\n2 1\n15\n0 0 0 15 7 3\n");
  seed("palette_files", "ppm-raw-16-bit",
       "P6 1 1 65535 \xff\xff\x00\x10\x80\x00");
  // The width is 2^62 + 1, so width times 4 wraps in 64 bits to 4, exactly the number of colours
  // present. A size check made after multiplying would be fooled.
  seed("palette_files", "ppm-overflow",
       "P3 4611686018427387905 4\n255\n0 0 0 1 1 1 2 2 2 3 3 3\n");
  seed("palette_files", "gimp",
       "GIMP Palette\nName: two\nColumns: 2\n# c\n0 0 0 black\n255 128 0\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_fuzz_corpus DIR\n");
    return 2;
  }
  out_dir = argv[1];
  viewer_seeds();
  dump_seeds();
  storage_seeds();
  pcl_seeds();
  pcsim_reader_seeds();
  palette_seeds();
  return 0;
}
