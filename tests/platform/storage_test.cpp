// The machine directory's file formats, its location, the memory model and
// the command tail, in process. What crosses processes (locking, damaged
// files met by a real run) is tested through pcsim in tests/pcsim.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/host/run/program_entry.h"
#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/settings_file.h"
#include "platform/host/storage/state_file.h"
#include "tests/support/run_program.h"

namespace {

// A machine whose state differs from the defaults everywhere it can.
std::unique_ptr<Machine> busy_machine() {
  auto m = std::make_unique<Machine>();
  // A fixed seed makes the bytes the same in every run, so a failure repeats. The multiplication
  // wraps modulo 2^32, and each call gives bits 16 to 23 of the new seed.
  uint32_t seed = 12345;
  auto next = [&seed] {
    return uint8_t((seed = seed * 1103515245 + 12345) >> 16);
  };
  for (uint8_t& b : m->adapter.text_memory) b = next();
  for (auto& plane : m->adapter.planes)
    for (uint8_t& b : plane) b = next();
  m->adapter.sequencer_index = 2;
  m->adapter.map_mask = 0x05;
  m->adapter.graphics_index = 4;
  m->adapter.read_map_select = 3;
  m->video.mode = 18;
  m->video.active_page = 5;
  // Each page gets its own position, page 0 0x0102 and page 1 0x0204, so pages stored in the wrong
  // order show.
  for (int p = 0; p < kDisplayPages; ++p)
    m->video.cursor_position[p] = uint16_t(0x0102 * (p + 1));
  m->video.cursor_shape = 0x000D;
  m->keyboard.count = 15;
  for (int k = 0; k < kKeyBufferSize; ++k)
    m->keyboard.keys[k] = uint16_t(0x1E61 + k);
  m->dos.current_drive = 3;
  m->dos.current_directory[3] = "PICS\\OLD";
  // 63 characters are the most a directory field takes: it is 64 bytes long in the file and needs
  // a zero at its end.
  m->dos.current_directory[25] = std::string(63, 'X');
  // The masks keep the random bytes loadable: parse_state refuses attribute registers and DAC
  // levels above 63 and Tandy registers above 15.
  for (uint8_t& entry : m->palette.attribute) entry = next() & 0x3F;
  for (auto& entry : m->palette.dac)
    for (uint8_t& level : entry) level = next() & 0x3F;
  for (uint8_t& entry : m->palette.tandy) entry = next() & 0x0F;
  return m;
}

// The machine that tests/golden/state-v2, -v3 and -v4 hold (state-v2 has
// no palettes). Each register field has a value of its own, so that fields
// read in another order than they were written show; video memory has a
// text page and a plane page stored between empty ones.
std::unique_ptr<Machine> golden_machine() {
  // TheWriterWritesTheGoldenFile compares this machine's state with state-v5 byte for byte, and
  // the older golden files must load to the same values. A value changed here therefore no longer
  // matches the stored files.
  auto m = std::make_unique<Machine>();
  m->adapter.sequencer_index = 2;
  m->adapter.map_mask = 0x0B;
  m->adapter.graphics_index = 5;
  m->adapter.read_map_select = 1;
  m->video.mode = 18;
  m->video.active_page = 3;
  for (int p = 0; p < kDisplayPages; ++p)
    m->video.cursor_position[p] = uint16_t(0x0A00 + 0x0111 * p);
  m->video.cursor_shape = 0x0C0D;
  m->keyboard.count = 4;
  // Every slot is filled although only four keys count as waiting, because expect_same_state
  // compares the whole buffer. Slot 0 holds 0x1C0D, slot 1 0x1D0E.
  for (int k = 0; k < kKeyBufferSize; ++k)
    m->keyboard.keys[k] = uint16_t(0x1C0D + 0x0101 * k);
  m->dos.current_drive = 7;
  m->dos.current_directory[2] = "GAMES";
  m->dos.current_directory[7] = "PICS\\OLD";
  // 80 cells of a character and its attribute 0x1E: even offsets hold the letters, which start
  // again at 'A' after 'Z' (i = 52 gives 26 % 26 = 0).
  for (int i = 0; i < 160; ++i)
    m->adapter.text_memory[0x1000 + i] =
        uint8_t(i % 2 ? 0x1E : 'A' + i / 2 % 26);
  // As 7 is odd, the bytes run through all 256 values before they repeat, so a page stored shifted
  // by less than 256 bytes does not compare equal.
  for (int i = 0; i < 4096; ++i)
    m->adapter.planes[2][0x3000 + i] = uint8_t(i * 7 + 1);
  // The masks wrap the values into the range that loads: attribute 13 is 67 & 0x3F = 3, and Tandy
  // register 5 is 16 & 0x0F = 0.
  for (int i = 0; i < kPaletteRegisters; ++i) {
    m->palette.attribute[i] = uint8_t((i * 5 + 2) & 0x3F);
    m->palette.tandy[i] = uint8_t((i * 3 + 1) & 0x0F);
  }
  // The three levels of an entry differ, so colours read in the wrong order show: entry 0 is 0,
  // 21, 42 and entry 50 is 50, 7, 28.
  for (int i = 0; i < kDacEntries; ++i)
    for (int c = 0; c < 3; ++c)
      m->palette.dac[i][c] = uint8_t((i + 21 * c) & 0x3F);
  return m;
}

// The path starts at SOURCE_DIR, which the build has to define, and not at the directory the test
// runs in.
std::string golden_file(const std::string& name) {
  return read_file(std::string(SOURCE_DIR) + "/tests/golden/" + name);
}

// Compares raw bytes, which works as long as PaletteState holds plain byte arrays. Padding or a
// pointer in it could make equal palettes differ.
bool same_palette(const PaletteState& a, const PaletteState& b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

// Leaves the palettes out, so that it also serves a version 2 file, which stores none. The checks
// are EXPECT, so one run reports every field that differs.
void expect_same_state(const Machine& a, const Machine& b) {
  EXPECT_EQ(0, memcmp(a.adapter.text_memory, b.adapter.text_memory,
                      sizeof a.adapter.text_memory));
  EXPECT_EQ(
      0, memcmp(a.adapter.planes, b.adapter.planes, sizeof a.adapter.planes));
  EXPECT_EQ(a.adapter.sequencer_index, b.adapter.sequencer_index);
  EXPECT_EQ(a.adapter.map_mask, b.adapter.map_mask);
  EXPECT_EQ(a.adapter.graphics_index, b.adapter.graphics_index);
  EXPECT_EQ(a.adapter.read_map_select, b.adapter.read_map_select);
  EXPECT_EQ(a.video.mode, b.video.mode);
  EXPECT_EQ(a.video.active_page, b.video.active_page);
  for (int p = 0; p < kDisplayPages; ++p)
    EXPECT_EQ(a.video.cursor_position[p], b.video.cursor_position[p]);
  EXPECT_EQ(a.video.cursor_shape, b.video.cursor_shape);
  EXPECT_EQ(a.keyboard.count, b.keyboard.count);
  // All slots are compared, also those beyond keyboard.count, so the state file has to keep the
  // whole buffer.
  for (int k = 0; k < kKeyBufferSize; ++k)
    EXPECT_EQ(a.keyboard.keys[k], b.keyboard.keys[k]);
  EXPECT_EQ(a.dos.current_drive, b.dos.current_drive);
  for (int d = 0; d < kDriveCount; ++d)
    EXPECT_EQ(a.dos.current_directory[d], b.dos.current_directory[d]);
}

void expect_same_state_and_palette(const Machine& a, const Machine& b) {
  expect_same_state(a, b);
  EXPECT_TRUE(same_palette(a.palette, b.palette));
}

TEST(StateFile, RoundTripKeepsEveryField) {
  auto saved = busy_machine();
  auto loaded = std::make_unique<Machine>();
  std::string error;
  ASSERT_TRUE(parse_state(format_state(*saved), loaded.get(), &error)) << error;
  expect_same_state_and_palette(*saved, *loaded);
}

// Puts a correct checksum back after an edit, as a foreign writer would.
void reseal(std::string* bytes) {
  // The checksum is a CRC-32 of everything before the last four bytes. The string must have at
  // least those four, or the subtraction wraps.
  size_t body = bytes->size() - 4;
  uint32_t crc = uint32_t(
      crc32(0, reinterpret_cast<const Bytef*>(bytes->data()), uInt(body)));
  // Low byte first: a checksum of 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) (*bytes)[body + i] = char(crc >> (8 * i));
}

// Where the registers begin in a state of this build's version: after the
// magic, the version, the payload size and the sequence number.
constexpr size_t kRegisters = 20;

TEST(StateFile, DamageIsDetectedAndLeavesTheMachineAlone) {
  const std::string good = format_state(*busy_machine());
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // Not resealed, so that the checksum is what finds the changed bit.
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  // Byte 8, just after the magic, is the low byte of the version. The checksum is left stale here,
  // yet the message must name the version, so parse_state has to look at the version before the
  // checksum.
  std::string version = good;
  version[8] = 9;
  std::string keys = good;
  // The key count follows four adapter registers, the mode and active page, a two-byte cursor
  // position per page and the two-byte cursor shape. Resealing gets the edit past the checksum to
  // the range check.
  keys[kRegisters + 4 + 2 + 2 * kDisplayPages + 2] = char(kKeyBufferSize + 1);
  reseal(&keys);
  // On from the key count, the offset below skips the count itself, two bytes per key, the current
  // drive and 25 directory fields of 64 bytes, those of A: to Y:.
  std::string unterminated = good;
  // The last directory field (drive Z:) filled to its end.
  memset(&unterminated[kRegisters + 4 + 2 + 2 * kDisplayPages + 2 + 1 +
                       2 * kKeyBufferSize + 1 + 25 * 64],
         'X', 64);
  reseal(&unterminated);
  // Palettes out of range, as a foreign writer might store them.
  auto stored_with = [](void (*change)(PaletteState*)) {
    // format_state writes the palette as it stands, without a range check, and seals it with a
    // correct checksum, so only the range check of the load can refuse it.
    auto m = busy_machine();
    change(&m->palette);
    return format_state(*m);
  };
  std::string register_high =
      stored_with([](PaletteState* p) { p->attribute[3] = 0x40; });
  std::string level_high =
      stored_with([](PaletteState* p) { p->dac[233][1] = 0x40; });
  // The last Tandy register holds the first value too high, 16, so a check that stops one register
  // early would let it through.
  std::string tandy_high = stored_with(
      [](PaletteState* p) { p->tandy[kPaletteRegisters - 1] = 0x10; });
  const Case cases[] = {
      {"empty", "", "not a machine state file"},
      {"foreign", "dos-version = 3.30\n", "not a machine state file"},
      {"header only", good.substr(0, kRegisters), "truncated"},
      {"truncated", good.substr(0, good.size() - 1), "truncated"},
      // A state of version 5 may be followed by what an older state in its
      // slot left; one before it is the whole file.
      {"longer, version 4", golden_file("state-v4") + "x", "wrong size"},
      {"bit flipped", flipped, "checksum"},
      {"other version", version, "version 9"},
      {"too many keys", keys, "out of range"},
      {"directory without end", unterminated, "out of range"},
      {"palette register above 63", register_high, "out of range"},
      {"DAC level above 63", level_high, "out of range"},
      {"Tandy register above 15", tandy_high, "out of range"},
  };
  for (const Case& c : cases) {
    auto m = std::make_unique<Machine>();
    // Marks that a refused load must leave. The good state has 15 keys, so a parser that stored
    // fields before it had checked them all would show here.
    m->keyboard.count = 3;
    m->adapter.planes[1][7] = 0x55;
    std::string error;
    EXPECT_FALSE(parse_state(c.bytes, m.get(), &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos)
        << c.name << ": " << error;
    EXPECT_EQ(m->keyboard.count, 3) << c.name;
    EXPECT_EQ(m->adapter.planes[1][7], 0x55) << c.name;
  }
}

TEST(StateFile, TheGoldenFilesLoadToTheirMachine) {
  const auto golden = golden_machine();
  auto loaded = std::make_unique<Machine>();
  std::string error;
  for (const char* name : {"state-v5", "state-v4", "state-v3"}) {
    // A new machine for each file: otherwise a field that one version fails to load would still
    // hold the right value from the file before.
    loaded = std::make_unique<Machine>();
    ASSERT_TRUE(parse_state(golden_file(name), loaded.get(), &error))
        << name << ": " << error;
    expect_same_state_and_palette(*golden, *loaded);
  }

  // Version 2 had no palettes: its machine gets its mode's defaults.
  loaded = std::make_unique<Machine>();
  ASSERT_TRUE(parse_state(golden_file("state-v2"), loaded.get(), &error))
      << error;
  expect_same_state(*golden, *loaded);
  EXPECT_TRUE(same_palette(loaded->palette, default_palette(18)));
}

TEST(StateFile, TheWriterWritesTheGoldenFile) {
  // The bytes include the sequence number, so format_state called without one must always give the
  // number in the golden file. EXPECT_TRUE keeps a failure from printing both binary states.
  EXPECT_TRUE(format_state(*golden_machine()) == golden_file("state-v5"))
      << "the state format changed: give it a new version, keep the old one "
         "loading, and add a golden file of the new one";
}

TEST(StateFile, AVersion2FileLoadsWithItsModesDefaultPalettes) {
  const std::string old = golden_file("state-v2");
  for (uint8_t mode : {3, 4, 9, 18, 19}) {
    std::string bytes = old;
    // A version 2 file has no sequence number, so its registers begin at 16 and not at kRegisters.
    // The mode comes after the four adapter registers.
    bytes[16 + 4] = char(mode);
    reseal(&bytes);
    auto loaded = std::make_unique<Machine>();
    std::string error;
    ASSERT_TRUE(parse_state(bytes, loaded.get(), &error)) << error;
    EXPECT_EQ(loaded->video.mode, mode);
    EXPECT_TRUE(same_palette(loaded->palette, default_palette(mode)))
        << "mode " << int(mode);
    std::string saved = format_state(*loaded);
    EXPECT_EQ(saved[8], 5) << "saved again as the new version";
    // The size depends on which video pages are stored. It must match because the version 2 file
    // holds the same video memory as the golden machine.
    EXPECT_EQ(saved.size(), golden_file("state-v5").size());
  }
}

TEST(StateFile, OnlyTheAdaptersVideoModesLoad) {
  const std::string good = format_state(*busy_machine());
  const struct {
    uint8_t mode;
    bool loads;
  } cases[] = {{0, true},   {3, true},   {7, true},   {9, true},   {13, true},
               {16, true},  {19, true},  {8, false},  {11, false}, {12, false},
               {15, false}, {20, false}, {255, false}};
  for (const auto& c : cases) {
    std::string bytes = good;
    // Only the mode changes. The active page stays 5 in every case, so a mode that loads does so
    // with that page too.
    bytes[kRegisters + 4] = char(c.mode);
    reseal(&bytes);
    auto m = std::make_unique<Machine>();
    std::string error;
    EXPECT_EQ(parse_state(bytes, m.get(), &error), c.loads)
        << int(c.mode) << ": " << error;
  }
}

TEST(SettingsFile, RoundTrip) {
  Settings s;
  s.dos_major = 2;
  s.dos_minor = 11;
  s.memory_kb = 256;
  s.printer_timeout_s = 30;
  // Index 3 is drive D:. The blanks inside the path belong to the value and must come back.
  s.mount[3] = "/data/pictures with blanks";
  s.printer_route[0] = "|lp -o raw";
  s.printer_route[2] = "/dev/null";
  Settings back;
  std::string error;
  ASSERT_TRUE(parse_settings(format_settings(s), &back, &error)) << error;
  EXPECT_EQ(back.dos_major, 2);
  EXPECT_EQ(back.dos_minor, 11);
  EXPECT_EQ(back.memory_kb, 256);
  EXPECT_EQ(back.printer_timeout_s, 30);
  // Every drive and printer is compared, so an entry that was never set must also come back as its
  // default.
  for (int d = 0; d < kDriveCount; ++d) EXPECT_EQ(back.mount[d], s.mount[d]);
  for (int p = 0; p < kPrinterCount; ++p)
    EXPECT_EQ(back.printer_route[p], s.printer_route[p]);
}

TEST(SettingsFile, ValuesAsWritten) {
  struct Case {
    const char* text;
    int major, minor, memory, timeout;
  };
  // Keys that a text leaves out keep their defaults, version 3.30, 640 KB and 5 seconds. A single
  // digit after the point counts as tens, so 3.3 is 3.30, and a CRLF line end is no part of the
  // value.
  const Case cases[] = {
      {"", 3, 30, 640, 5},
      {"# a comment\n\n  dos-version =  5.0  \n", 5, 0, 640, 5},
      {"dos-version = 3.3\nmemory = 64\n", 3, 30, 64, 5},
      {"dos-version = 1.25\r\nmemory = 16\r\nprinter-timeout = 1\r\n", 1, 25,
       16, 1},
      {"printer-timeout = 3600\n", 3, 30, 640, 3600},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string error;
    ASSERT_TRUE(parse_settings(c.text, &s, &error)) << c.text << ": " << error;
    EXPECT_EQ(s.dos_major, c.major) << c.text;
    EXPECT_EQ(s.dos_minor, c.minor) << c.text;
    EXPECT_EQ(s.memory_kb, c.memory) << c.text;
    EXPECT_EQ(s.printer_timeout_s, c.timeout) << c.text;
  }
}

// A file as a user leaves it: comments, blank lines, blanks around and
// without the '=', its own order, the old form of a version, a CRLF line.
TEST(SettingsFile, TheGoldenFileLoadsToItsValues) {
  Settings s;
  std::string error;
  ASSERT_TRUE(parse_settings(golden_file("settings"), &s, &error)) << error;
  Settings expected;
  expected.dos_major = 2;
  expected.dos_minor = 10;
  expected.memory_kb = 512;
  expected.printer_timeout_s = 20;
  expected.mount[0] = "/home/user/floppy";
  expected.mount[3] = "/srv/pictures";
  expected.printer_route[1] = "|lpr -P office";
  EXPECT_TRUE(s == expected);
  // Writing the same values back must return the text byte for byte, with the user's comments,
  // blanks, order and line ends.
  EXPECT_EQ(update_settings(golden_file("settings"), s),
            golden_file("settings"));
}

TEST(SettingsFile, RefusesWhatItDoesNotUnderstand) {
  struct Case {
    std::string text;
    const char* where;
  };
  // The numbers lie just outside the limits: memory runs from 16 to 640 KB and the timeout from 1
  // to 3600 seconds. The text with a zero byte is split because \040 would be one octal escape,
  // and its length is given because a plain literal would end at the zero. The 70000 comment
  // characters are refused for their size alone.
  const Case cases[] = {
      {"memory = 640\ncolour = blue\n", "line 2"},
      {"memory = lots\n", "line 1"},
      {"memory = 641\n", "line 1"},
      {"memory = 15\n", "line 1"},
      {"dos-version = 3\n", "line 1"},
      {"dos-version = 3.300\n", "line 1"},
      {"printer-timeout = 0\n", "line 1"},
      {"printer-timeout = 3601\n", "line 1"},
      {"printer-timeout = 5s\n", "line 1"},
      {"\n\nmount C = relative/dir\n", "line 3"},
      {"mount CD = /x\n", "line 1"},
      {"lpt4 = /dev/null\n", "line 1"},
      {"lpt1 =\n", "line 1"},
      {"just words\n", "line 1"},
      {std::string("memory = 6\0"
                   "40\n",
                   13),
       "line 1"},
      {std::string(70000, '#'), "too large"},
  };
  for (const Case& c : cases) {
    Settings s;
    // 100 is neither the default nor a value in any text. In the first case a valid memory line
    // comes before the bad one, so a parser that stored line by line would leave 640 here.
    s.memory_kb = 100;
    std::string error;
    EXPECT_FALSE(parse_settings(c.text, &s, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos)
        << c.text << ": " << error;
    EXPECT_EQ(s.memory_kb, 100) << c.text;
  }
}

TEST(MachineDirectory, ChosenByTheEnvironment) {
  struct Case {
    const char* machine;
    const char* state_home;
    const char* home;
    const char* expected;
  };
  // PCSIM_MACHINE wins and loses a trailing slash, then comes XDG_STATE_HOME, then HOME. An empty
  // variable counts as unset, and a relative XDG_STATE_HOME is passed over.
  const Case cases[] = {
      {"/m/one", "/state", "/home/u", "/m/one"},
      {"/m/two/", nullptr, "/home/u", "/m/two"},
      {"", "/state", "/home/u", "/state/pcsim"},
      {nullptr, "/state", "/home/u", "/state/pcsim"},
      {nullptr, "", "/home/u", "/home/u/.local/state/pcsim"},
      {nullptr, "relative", "/home/u", "/home/u/.local/state/pcsim"},
  };
  // A null value removes the variable and "" sets it empty; the cases need both.
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  // The variables go back as they were, for the tests that follow.
  struct Saved {
    const char* name;
    // Tells a variable that was unset from one that was empty, so that each goes back as it was.
    bool present;
    std::string value;
  } saved[] = {{"PCSIM_MACHINE", false, ""},
               {"XDG_STATE_HOME", false, ""},
               {"HOME", false, ""}};
  // The value is copied into a string at once, because a later setenv or unsetenv may invalidate
  // what getenv returned.
  for (Saved& v : saved)
    if (const char* now = getenv(v.name)) v = {v.name, true, now};
  for (const Case& c : cases) {
    set("PCSIM_MACHINE", c.machine);
    set("XDG_STATE_HOME", c.state_home);
    set("HOME", c.home);
    std::string path, error;
    // EXPECT and not ASSERT: a fatal failure would leave the test before the variables are put
    // back.
    EXPECT_TRUE(machine_directory_path(&path, &error));
    EXPECT_EQ(path, c.expected);
  }
  set("PCSIM_MACHINE", nullptr);
  set("XDG_STATE_HOME", nullptr);
  set("HOME", nullptr);
  std::string path, error;
  EXPECT_FALSE(machine_directory_path(&path, &error));
  EXPECT_EQ(error, "no machine directory: set PCSIM_MACHINE or HOME");
  for (const Saved& v : saved)
    set(v.name, v.present ? v.value.c_str() : nullptr);
}

TEST(CommandTail, AsTheCommandInterpreterPassesIt) {
  std::string long_word(200, 'w');
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  // Each argument has a blank before it, and the tail stops at 126 characters. 125 x's and their
  // blank fill it, so "y" is lost with its blank; after 124 x's there is room for the next blank
  // but not for "yz".
  const Case cases[] = {
      {{}, ""},
      {{"HORSE"}, " HORSE"},
      {{"wait", "key", "horse.pcx"}, " wait key horse.pcx"},
      {{"a b", "", "c"}, " a b  c"},
      {{long_word}, " " + long_word.substr(0, 125)},
      {{std::string(125, 'x'), "y"}, " " + std::string(125, 'x')},
      {{std::string(124, 'x'), "yz"}, " " + std::string(124, 'x') + " "},
  };
  for (const Case& c : cases) {
    // The list holds the arguments alone, without a program name, and points into the strings of
    // the case, which outlive the call.
    std::vector<char*> argv;
    for (const std::string& a : c.args)
      argv.push_back(const_cast<char*>(a.c_str()));
    uint8_t prefix[256];
    // The filler is neither a zero nor a carriage return, so a count or an end mark that was never
    // written cannot pass, not even for the empty tail.
    memset(prefix, 0xEE, sizeof prefix);
    build_command_tail(prefix, int(argv.size()), argv.data());
    ASSERT_EQ(prefix[0x80], c.tail.size());
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(prefix + 0x81), c.tail.size()),
        c.tail);
    // The carriage return is not in the count. After the longest tail it falls on 0x81 + 126 =
    // 0xFF, the last byte of the prefix.
    EXPECT_EQ(prefix[0x81 + c.tail.size()], '\r');
  }
}

TEST(MemoryModel, TheProgramBlockIsWhatDosLeaves) {
  struct Case {
    uint16_t memory_kb;
    uint16_t paragraphs;
    bool fits;
  };
  // A paragraph is 16 bytes, so 64 KB are 4096 paragraphs. A program of 3964 must still not fit
  // there, as what DOS keeps comes off first; 16 KB are only 256, fewer than 405.
  const Case cases[] = {
      {640, 3964, true}, {640, 405, true}, {64, 3964, false},
      {64, 405, true},   {16, 405, false}, {112, 3964, true},
  };
  for (const Case& c : cases) {
    Settings s;
    s.memory_kb = c.memory_kb;
    EXPECT_EQ(c.paragraphs <= largest_program_block(s), c.fits)
        << c.memory_kb << " KB, " << c.paragraphs << " paragraphs";
  }
  Settings all;
  // 640 KB are 640 * 64 = 40960 paragraphs. The block must be smaller than that, since part of
  // memory is not the program's.
  EXPECT_LT(largest_program_block(all), all.memory_kb * 64);
}

}  // namespace
