// The pcsim commands. Each one checks its arguments before it touches the
// machine directory, then locks and loads the machine, works on it through
// the platform services (so that pcsim sees and changes the machine exactly
// as a program would), and saves what it changed.
#include "pcsim/commands.h"

#include <stdint.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pcsim/pgm_image.h"
#include "pcsim/preview.h"
#include "pcsim/text_escapes.h"
#include "platform/bios_video.h"
#include "platform/dos_files.h"
#include "platform/host/host_services.h"
#include "platform/host/machine.h"
#include "platform/host/machine_storage.h"
#include "platform/host/parse_integer.h"
#include "platform/host/png_file.h"
#include "platform/host/program_entry.h"
#include "platform/host/screen_image.h"
#include "platform/host/settings_file.h"
#include "platform/host/video_layout.h"
#include "platform/host/whole_file.h"
#include "platform/printers.h"

namespace {

using Args = std::vector<std::string>;

// Exit codes that pcsim_main returns: 1 when the arguments were understood but the work could not
// be done, 2 when the arguments themselves are refused.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// One row of kCommands. `run` gets its own row back, so usage_error and failure can name the
// command and its arguments without a global; Args holds only the words after the command name.
struct Command {
  const char* name;
  const char* arguments;
  const char* summary;
  int (*run)(const Command&, const Args&);
};

// The one machine of this process, built on the first call. Until open_machine succeeds it holds
// only its starting values, so nothing should be read from it earlier.
Machine& session() {
  static Machine m;
  return m;
}

// Prints the reason with the usage line and returns kUsage, so that a caller can report and leave
// in one statement.
int usage_error(const Command& c, const std::string& why) {
  fprintf(stderr, "pcsim %s: %s (usage: pcsim %s%s%s)\n", c.name, why.c_str(),
          c.name, *c.arguments ? " " : "", c.arguments);
  return kUsage;
}

// The counterpart of usage_error for requests that are well formed; open_machine and
// graphics_layout drop the result because they return something else.
int failure(const Command& c, const std::string& why) {
  fprintf(stderr, "pcsim %s: %s\n", c.name, why.c_str());
  return kFailure;
}

// Locks and loads the machine (its settings only unless `state_too`).
bool open_machine(const Command& c, bool state_too) {
  // The reason is printed here, so a caller that gets false just returns kFailure and must not
  // print a second message.
  std::string error;
  if (!machine_attach(&session(), state_too, &error)) {
    failure(c, error);
    return false;
  }
  return true;
}

// The result is the command's exit code. `state_too` normally matches the value given to
// open_machine: saving state that was not loaded would replace the stored one, which run_reset
// does on purpose after power_on.
int save_machine(const Command& c, bool state_too) {
  std::string error;
  if (!machine_save(&session(), state_too, &error)) return failure(c, error);
  return kSuccess;
}

// A number in decimal, or in hexadecimal after "0x", of up to 8 digits.
bool parse_number(const std::string& text, long low, long high, long* value) {
  // The prefix needs at least one character after it, so "0x1F" is read as 1F in base 16, giving
  // 31, while a bare "0x" goes to the decimal reader.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return parse_integer(std::string_view(text).substr(2), 8, low, high, value, 16);
  return parse_integer(text, 8, low, high, value);
}

// "X:" (or "x:") as a drive number, 0 = A.
bool parse_drive(const std::string& text, int* drive) {
  // Exactly two characters are accepted, so "C:\DIR" is refused here; run_cd cuts off the first
  // two before it calls.
  if (text.size() != 2 || text[1] != ':') return false;
  // Clearing bit 0x20 turns a small letter into its capital: 'c' is 0x63 and becomes 0x43, 'C'. No
  // character other than a letter lands in A to Z this way.
  char letter = char(text[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  *drive = letter - 'A';
  return true;
}

// Whether a host path or route survives the settings file as it is: one
// line, no blanks at its ends.
bool storable(const std::string& text) {
  // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as
  // control characters where char is signed.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  // An empty text passes, which run_lpt needs for the default route; testing it first also keeps
  // front() and back() off an empty string.
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

std::string drive_name(int drive) { return std::string(1, char('A' + drive)) + ":"; }

// An empty mount means "not mounted" for every drive but C:, where it means the directory each run
// is started in. C: is therefore present in both cases.
bool drive_present(const Machine& m, int drive) {
  return drive == kDriveC || !m.settings.mount[drive].empty();
}

// Asks video_layout about each byte value, the same test run_mode applies, so the list in the
// error message cannot differ from what is accepted.
std::string mode_list() {
  std::string list;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int mode = 0; mode < 256; ++mode)
    if (video_layout(uint8_t(mode)))
      list += (list.empty() ? "" : " ") + std::to_string(mode);
  return list;
}

// Valid only after open_machine has loaded the state. The dereference relies on the current mode
// having a layout; run_mode refuses a number without one before it sets anything.
const VideoLayout& current_layout() {
  return *video_layout(session().video.mode);
}

// The graphics layout of the current mode, or a failure message.
const VideoLayout* graphics_layout(const Command& c) {
  // Like open_machine, this prints its own message, so a null result only has to be turned into
  // kFailure.
  const VideoLayout& layout = current_layout();
  if (layout.text) {
    failure(c, "mode " + std::to_string(layout.mode) +
                   " is a text mode; this needs a graphics mode");
    return nullptr;
  }
  return &layout;
}

bool write_host_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing before the test flushes the buffer, so that an error which shows only then, such as a
  // full disk, still makes the result false.
  out.close();
  return bool(out);
}

// Shows the whole key word in hexadecimal, then its low byte as a character: 0x1C0D gives "1C0D"
// and the escape for 0Dh.
std::string key_text(uint16_t key) {
  char word[8];
  snprintf(word, sizeof word, "%04X", key);
  return std::string(word) + " " + escape_byte(uint8_t(key & 0xFF));
}

// --- The commands ---

int run_mode(const Command& c, const Args& a) {
  if (a.size() > 1) return usage_error(c, "too many arguments");
  long mode = 0;
  // The range is checked before the cast to uint8_t; otherwise 256 would wrap to 0 and be taken
  // for mode 0.
  if (a.size() == 1 &&
      (!parse_number(a[0], 0, 255, &mode) || !video_layout(uint8_t(mode))))
    return usage_error(c, "no video mode \"" + a[0] + "\"; the modes are " +
                              mode_list());
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    // Showing the mode changes nothing, so this path returns without a save.
    uint8_t current = 0, columns = 0, page = 0;
    bios_get_video_mode(&current, &columns, &page);
    printf("%u\n", current);
    return kSuccess;
  }
  bios_set_video_mode(uint8_t(mode));
  return save_machine(c, true);
}

int run_status(const Command& c, const Args& a) {
  if (!a.empty()) return usage_error(c, "no arguments expected");
  if (!open_machine(c, true)) return kFailure;
  const Machine& m = session();
  // Text and graphics modes are described differently below. The number of colours is the largest
  // pixel value plus one, so a largest value of 3 is printed as 4 colours.
  const VideoLayout& layout = current_layout();
  uint16_t position = 0, shape = 0;
  bios_read_cursor(m.video.active_page, &position, &shape);
  printf("mode: %u (", m.video.mode);
  if (layout.text)
    printf("text, %u x %u)\n", layout.columns, layout.rows);
  else
    printf("graphics, %u x %u, %u colours)\n", layout.width, layout.height,
           layout_max_value(layout) + 1);
  printf("page: %u\n", m.video.active_page);
  // The BIOS packs the row in the high byte and the column in the low one: 0x0A05 is row 10,
  // column 5. The shape below is split the same way into start and end scan lines.
  printf("cursor: %u %u\n", position >> 8, position & 0xFF);
  printf("cursor shape: %u %u\n", shape >> 8, shape & 0xFF);
  printf("keys waiting: %u\n", m.keyboard.count);
  printf("current drive: %s\n", drive_name(m.dos.current_drive).c_str());
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drive_present(m, d)) continue;
    // True for C: only, since drive_present has already passed over the other drives without a
    // mount.
    bool run_directory = m.settings.mount[d].empty();
    printf("drive %s %s%s, current directory \\%s\n", drive_name(d).c_str(),
           run_directory ? m.host_cwd.c_str() : m.settings.mount[d].c_str(),
           run_directory ? " (each run's own directory)" : "",
           m.dos.current_directory[d].c_str());
  }
  for (int p = 0; p < kPrinterCount; ++p)
    printf("printer %d: %s\n", p + 1, printer_route(m, p).c_str());
  // The minor number is padded to two digits, so major 3 with minor 0 is shown as 3.00.
  printf("dos version: %u.%02u\n", m.settings.dos_major, m.settings.dos_minor);
  printf("memory: %u KB\n", m.settings.memory_kb);
  return kSuccess;
}

int run_draw(const Command& c, const Args& a) {
  if (a.size() != 1) return usage_error(c, "one PGM file expected");
  std::string bytes, error;
  PgmImage image;
  // The file is read and parsed before the machine is opened, so a bad file is refused without
  // locking the machine.
  if (read_whole_file(a[0], &bytes, &error, FileKinds::kAny) != FileRead::kRead)
    return failure(c, "cannot read " + a[0]);
  if (!parse_pgm_image(bytes, &image, &error))
    return failure(c, a[0] + ": " + error);
  if (!open_machine(c, true)) return kFailure;
  const VideoLayout* layout = graphics_layout(c);
  if (!layout) return kFailure;
  std::string mode = "mode " + std::to_string(layout->mode);
  // The picture must match the screen exactly; it is neither scaled nor cropped.
  if (image.width != layout->width || image.height != layout->height)
    return failure(c, a[0] + " is " + std::to_string(image.width) + " x " +
                          std::to_string(image.height) + "; " + mode + " is " +
                          std::to_string(layout->width) + " x " +
                          std::to_string(layout->height));
  // Values are taken as raw pixel values and measured against the mode's largest one, not rescaled
  // from the PGM's maxval. All are checked before the first is written, so a refused picture
  // leaves the screen as it was.
  uint8_t largest = layout_max_value(*layout);
  // Values run row by row, so the index gives the place: in a picture 320 wide, index 645 is x 5,
  // y 2.
  for (size_t i = 0; i < image.values.size(); ++i)
    if (image.values[i] > largest)
      return failure(c, a[0] + ": value " + std::to_string(image.values[i]) +
                            " at x " + std::to_string(i % image.width) +
                            ", y " + std::to_string(i / image.width) +
                            " is above " + mode + "'s largest, " +
                            std::to_string(largest));
  write_screen_pixels(session(), image.values, image.width, image.height);
  return save_machine(c, true);
}

int run_pixels(const Command& c, const Args& a) {
  if (a.size() != 1) return usage_error(c, "one PGM file expected");
  // The order matters: graphics_layout looks at the mode that open_machine has just loaded. Both
  // print their own message.
  if (!open_machine(c, true) || !graphics_layout(c)) return kFailure;
  PgmImage image;
  read_screen_pixels(session(), &image.values, &image.width, &image.height);
  if (!write_host_file(a[0], format_pgm_image(image)))
    return failure(c, "cannot write " + a[0]);
  return kSuccess;
}

// Unlike run_pixels, this asks for no graphics mode, and it writes rendered RGB colours instead of
// pixel values. The machine is only read, so there is no save.
int run_screenshot(const Command& c, const Args& a) {
  if (a.size() != 1) return usage_error(c, "one PNG file expected");
  if (!open_machine(c, true)) return kFailure;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  render_screen_rgb(session(), &rgb, &width, &height);
  std::string error;
  if (!write_png_rgb(a[0], width, height, rgb, &error)) return failure(c, error);
  return kSuccess;
}

int run_cursor(const Command& c, const Args& a) {
  if (a.size() != 0 && a.size() != 2)
    return usage_error(c, "a row and a column, or nothing");
  long row = 0, column = 0;
  // 255 is only the limit of the byte each number is packed into. The real limits depend on the
  // mode, which is not known until the machine is loaded.
  if (a.size() == 2 &&
      (!parse_number(a[0], 0, 255, &row) || !parse_number(a[1], 0, 255, &column)))
    return usage_error(c, "row and column are numbers from 0");
  if (!open_machine(c, true)) return kFailure;
  uint8_t page = session().video.active_page;
  uint16_t position = 0, shape = 0;
  if (a.empty()) {
    bios_read_cursor(page, &position, &shape);
    printf("%u %u\n", position >> 8, position & 0xFF);
    return kSuccess;
  }
  const VideoLayout& layout = current_layout();
  // A usage error even though the machine is already open, because only now is the mode known.
  // With 25 rows, row 24 is the last one accepted.
  if (row >= layout.rows || column >= layout.columns)
    return usage_error(c, "mode " + std::to_string(layout.mode) + " has rows 0 to " +
                              std::to_string(layout.rows - 1) + " and columns 0 to " +
                              std::to_string(layout.columns - 1));
  // Row 10 and column 5 become 0x0A05; the shift binds before the OR.
  bios_set_cursor_position(page, uint16_t(row << 8 | column));
  return save_machine(c, true);
}

int run_page(const Command& c, const Args& a) {
  if (a.size() > 1) return usage_error(c, "too many arguments");
  long page = 0;
  // Checked against kDisplayPages before the cast to uint8_t below, so no larger number can wrap
  // into a valid page.
  if (a.size() == 1 && !parse_number(a[0], 0, kDisplayPages - 1, &page))
    return usage_error(c, "pages are 0 to 7");
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    uint8_t mode = 0, columns = 0, active = 0;
    bios_get_video_mode(&mode, &columns, &active);
    printf("%u\n", active);
    return kSuccess;
  }
  bios_select_display_page(uint8_t(page));
  return save_machine(c, true);
}

int run_cursor_shape(const Command& c, const Args& a) {
  if (a.size() != 0 && a.size() != 2)
    return usage_error(c, "a start and an end scan line, or nothing");
  long start = 0, end = 0;
  // Each scan line is limited to five bits. Their order is not checked: a start below the end is
  // not required.
  if (a.size() == 2 &&
      (!parse_number(a[0], 0, 31, &start) || !parse_number(a[1], 0, 31, &end)))
    return usage_error(c, "scan lines are 0 to 31");
  if (!open_machine(c, true)) return kFailure;
  if (a.empty()) {
    uint16_t position = 0, shape = 0;
    bios_read_cursor(session().video.active_page, &position, &shape);
    printf("%u %u\n", shape >> 8, shape & 0xFF);
    return kSuccess;
  }
  // Start 6 and end 7 become 0x0607, the form that bios_read_cursor hands back above.
  bios_set_cursor_shape(uint16_t(start << 8 | end));
  return save_machine(c, true);
}

int run_type(const Command& c, const Args& a) {
  if (a.size() != 1) return usage_error(c, "one text expected");
  std::string bytes, error;
  if (!decode_escapes(a[0], &bytes, &error)) return usage_error(c, error);
  if (!open_machine(c, true)) return kFailure;
  KeyBuffer& keys = session().keyboard;
  // All or nothing: the sum is tested before a key is stored, which also keeps the loop below
  // inside the array. With room for 15 and 10 waiting, 5 more fit and 6 are refused.
  if (keys.count + bytes.size() > size_t(kKeyBufferSize))
    return failure(c, "the keyboard buffer holds " +
                          std::to_string(kKeyBufferSize) + " keys and " +
                          std::to_string(keys.count) + " are waiting; " +
                          std::to_string(bytes.size()) +
                          " more do not fit, none typed");
  // Each decoded byte becomes one key word, added after those already waiting, so run_keys lists
  // them in the order typed. The cast keeps bytes from 0x80 up from being sign-extended.
  for (char byte : bytes)
    keys.keys[keys.count++] = key_word_for_byte(uint8_t(byte));
  return save_machine(c, true);
}

int run_keys(const Command& c, const Args& a) {
  bool clear = a.size() == 1 && a[0] == "--clear";
  if (a.size() > 1 || (a.size() == 1 && !clear))
    return usage_error(c, "only --clear is known");
  if (!open_machine(c, true)) return kFailure;
  KeyBuffer& keys = session().keyboard;
  if (clear) {
    // `keys` is a reference into the session, so this assignment empties the machine's own buffer
    // before it is saved.
    keys = KeyBuffer();
    return save_machine(c, true);
  }
  for (int i = 0; i < keys.count; ++i) printf("%s\n", key_text(keys.keys[i]).c_str());
  return kSuccess;
}

int run_mount(const Command& c, const Args& a) {
  int drive = 0;
  if (a.size() != 0 && a.size() != 2)
    return usage_error(c, "a drive and a directory, or nothing");
  if (a.size() == 2 && !parse_drive(a[0], &drive))
    return usage_error(c, "\"" + a[0] + "\" is no drive; drives are A: to Z:");
  std::string directory;
  if (a.size() == 2) {
    std::error_code code;
    // canonical makes the path absolute and resolves links, so the mount still holds when pcsim is
    // later run from another directory. It fails on a path that does not exist.
    directory = std::filesystem::canonical(a[1], code).string();
    // `code` from canonical is tested first, because is_directory then uses the same variable.
    if (code || !std::filesystem::is_directory(directory, code))
      return failure(c, a[1] + " is not a directory");
    // The resolved path is tested, not the argument, because that is what goes into the settings;
    // a link with a plain name may lead to a directory that cannot be stored.
    if (!storable(directory))
      return usage_error(c, "a directory with control characters or end blanks cannot be mounted");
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
  // The old current directory belonged to the previous host directory and may not exist in the new
  // one, so the drive starts again at its root.
  m.dos.current_directory[drive].clear();
  return save_machine(c, true);
}

int run_unmount(const Command& c, const Args& a) {
  int drive = 0;
  if (a.size() != 1 || !parse_drive(a[0], &drive))
    return usage_error(c, "one drive expected, A: to Z:");
  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  // This covers C: as well: without a mount there is nothing to take off, although the drive
  // itself stays present.
  if (m.settings.mount[drive].empty())
    return failure(c, drive_name(drive) + " is not mounted");
  m.settings.mount[drive].clear();
  // Comes after the mount is cleared, so that the rules see the drives as they will be saved.
  apply_start_rules(&m);
  return save_machine(c, true);
}

int run_cd(const Command& c, const Args& a) {
  if (a.size() > 1) return usage_error(c, "one [X:][PATH] expected");
  if (!open_machine(c, true)) return kFailure;
  Machine& m = session();
  if (a.empty()) {
    // DOS gives the path without drive or leading backslash, up to 63 characters and a null, hence
    // 64 bytes and the backslash in the printf. Drive 0 in this call is the current drive, not A:.
    char directory[64] = {};
    dos_get_current_directory(0, directory);
    printf("%s\\%s\n", drive_name(dos_get_current_drive()).c_str(), directory);
    return kSuccess;
  }
  std::string path = a[0];
  int drive = dos_get_current_drive();
  if (path.size() >= 2 && path[1] == ':') {
    if (!parse_drive(path.substr(0, 2), &drive))
      return usage_error(c, "\"" + path.substr(0, 2) + "\" is no drive");
    if (!drive_present(m, drive))
      return failure(c, drive_name(drive) + " is not mounted");
    // The drive is selected in the loaded machine first. If the directory is then refused, the
    // command returns without saving, so the stored machine keeps its old drive too.
    dos_select_drive(uint8_t(drive));
  }
  // True when something follows the drive: "D:" has length 2 and only selects the drive, while
  // "D:\PICS" (7 over 2) and "PICS" (4 over 0) also change directory.
  if (path.size() > (path.size() >= 2 && path[1] == ':' ? 2u : 0u)) {
    if (drive == kDriveC && m.settings.mount[kDriveC].empty())
      return failure(c, "C: is each run's own host directory and starts at "
                        "its root; mount C: to keep a directory");
    // The path goes in whole, with its drive letter if it has one.
    if (!dos_change_directory(path.c_str()))
      return failure(c, "no directory " + path);
  }
  return save_machine(c, true);
}

bool parse_printer(const std::string& text, int* printer) {
  // Users count printers from 1, the code from 0: "3" gives 2. `*printer` is left alone when the
  // text is refused.
  long value = 0;
  if (!parse_number(text, 1, kPrinterCount, &value)) return false;
  *printer = int(value) - 1;
  return true;
}

int run_lpt(const Command& c, const Args& a) {
  int printer = 0;
  if (a.empty() || a.size() > 2) return usage_error(c, "a printer 1 to 3 expected");
  if (!parse_printer(a[0], &printer)) return usage_error(c, "printers are 1 to 3");
  std::string route;
  // An empty target leaves `route` empty, which stands for the default. With one argument it stays
  // empty as well and is not stored.
  if (a.size() == 2 && !a[1].empty()) {
    route = a[1];
    // A command after '|' is kept as typed. A file name is made absolute, so that it means the
    // same place whatever directory a later run starts in; lexically_normal only tidies the text,
    // so the file need not exist yet.
    if (route[0] != '|') {
      std::error_code code;
      route = std::filesystem::absolute(route, code).lexically_normal().string();
    }
  }
  if (!storable(route))
    return usage_error(c, "a target cannot hold control characters or end in blanks");
  // Routes are settings, so the machine's state is neither loaded nor saved here.
  if (!open_machine(c, false)) return kFailure;
  Machine& m = session();
  if (a.size() == 1) {
    printf("%s\n", printer_route(m, printer).c_str());
    return kSuccess;
  }
  m.settings.printer_route[printer] = route;
  return save_machine(c, false);
}

int run_lpt_send(const Command& c, const Args& a) {
  int printer = 0;
  if (a.size() != 2) return usage_error(c, "a printer and a text expected");
  if (!parse_printer(a[0], &printer)) return usage_error(c, "printers are 1 to 3");
  std::string bytes, error;
  if (!decode_escapes(a[1], &bytes, &error)) return usage_error(c, error);
  if (!open_machine(c, false)) return kFailure;
  uint8_t status = 0;
  // The statuses are ORed together, so an error on one byte is still seen after later bytes
  // succeed. Sending does not stop at the first error.
  for (char byte : bytes) status |= bios_print_character(uint8_t(printer), uint8_t(byte));
  // Flushing can bring out errors that the single characters did not show, so it comes before
  // success is decided; its message takes precedence over the status.
  if (!printers_flush(&error)) return failure(c, error);
  // Only the time-out and I/O error bits count as failure; other status bits are ignored. If both
  // are set, the message names the I/O error.
  if (status & (kPrinterTimeOut | kPrinterIoError)) {
    char text[80];
    snprintf(text, sizeof text, "printer %d answered status %02Xh (%s)", printer + 1,
             status, status & kPrinterIoError ? "I/O error" : "time-out");
    return failure(c, text);
  }
  return kSuccess;
}

int run_set(const Command& c, const Args& a) {
  if (a.size() != 2) return usage_error(c, "a setting and its value expected");
  // A scratch copy that lets the value be checked before the machine is opened. Only the named
  // field is copied over later, so the other loaded settings stay as they are.
  Settings wanted;
  if (a[0] == "dos-version") {
    if (!parse_dos_version(a[1], &wanted.dos_major, &wanted.dos_minor))
      return usage_error(c, "a DOS version is X.Y, such as 3.30");
  } else if (a[0] == "memory") {
    if (!parse_memory_kb(a[1], &wanted.memory_kb))
      return usage_error(c, "memory is 16 to 640 (KB)");
  } else {
    return usage_error(c, "no setting \"" + a[0] + "\"");
  }
  if (!open_machine(c, false)) return kFailure;
  Settings& s = session().settings;
  // Any name but these two was refused above, so the else branch can only be "memory".
  if (a[0] == "dos-version") {
    s.dos_major = wanted.dos_major;
    s.dos_minor = wanted.dos_minor;
  } else {
    s.memory_kb = wanted.memory_kb;
  }
  return save_machine(c, false);
}

int run_reset(const Command& c, const Args& a) {
  if (!a.empty()) return usage_error(c, "no arguments expected");
  // The state is not read: a reset is also the way out of a damaged one.
  if (!open_machine(c, false)) return kFailure;
  // power_on supplies the state that was not loaded, and the start rules are then applied to it
  // with the loaded settings. Saving with `true` puts this fresh state in place of the stored one.
  power_on(&session());
  apply_start_rules(&session());
  return save_machine(c, true);
}

// pcsim_main searches this table by exact name, and print_commands lists it in this order. A new
// command needs only its row here; "preview" stands apart because it takes argc and argv itself.
const Command kCommands[] = {
    {"mode", "[N]", "show the video mode, or set mode N as the BIOS does", run_mode},
    {"status", "", "show mode, page, cursor, keys, drives, printers, DOS version and memory", run_status},
    {"draw", "FILE.pgm", "put the pixel values of a PGM on the screen of the graphics mode", run_draw},
    {"pixels", "FILE.pgm", "write the pixel values of the graphics screen as a PGM", run_pixels},
    {"screenshot", "FILE.png", "write the screen as it looks, in the mode's colours", run_screenshot},
    {"cursor", "[ROW COL]", "show or set the cursor of the active page", run_cursor},
    {"page", "[N]", "show or select the active display page (0 to 7)", run_page},
    {"cursor-shape", "[START END]", "show or set the cursor's scan lines (0 to 31)", run_cursor_shape},
    {"type", "TEXT", "put keys in the keyboard buffer (escapes \\r \\e \\xHH ...; 15 keys at most)", run_type},
    {"keys", "[--clear]", "list the keys waiting in the buffer, or empty it", run_keys},
    {"mount", "[X: DIR]", "list the drives, or mount drive X: on a host directory", run_mount},
    {"unmount", "X:", "take drive X: off its host directory", run_unmount},
    {"cd", "[X:][PATH]", "show the current drive and directory, or change them as DOS does", run_cd},
    {"lpt", "N [TARGET]", "show or set where printer N goes: a file, a device or |command (\"\" for the default)", run_lpt},
    {"lpt-send", "N TEXT", "send bytes to printer N (escapes as for type)", run_lpt_send},
    {"set", "dos-version X.Y | memory KB", "set the DOS version or the memory size", run_set},
    {"reset", "", "switch the machine off and on: default hardware state, settings kept", run_reset},
};

void print_commands(FILE* out) {
  fprintf(out, "usage: pcsim COMMAND [ARGUMENTS]; pcsim COMMAND --help for one command\n");
  for (const Command& c : kCommands)
    fprintf(out, "  %s%s%s\n      %s\n", c.name, *c.arguments ? " " : "",
            c.arguments, c.summary);
  fprintf(out, "  preview SOURCE OUT.png\n      what a PCL printer would put on paper\n");
}

}  // namespace

int pcsim_main(int argc, char** argv) {
  set_host_program_name("pcsim");
  if (argc < 2) {
    fprintf(stderr, "pcsim: a command is needed (pcsim --help lists them)\n");
    return kUsage;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "help") {
    print_commands(stdout);
    return kSuccess;
  }
  // Shifted by one, so that preview_command finds its own name in argv[0] as a main function
  // would. It is called before any machine is opened here.
  if (name == "preview") return preview_command(argc - 1, argv + 1);
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    // Starts after the program and command names; with nothing more on the line, the vector is
    // empty.
    Args args(argv + 2, argv + argc);
    // Only a lone "--help" asks for help, so `pcsim type --help` prints the usage and types
    // nothing.
    if (args.size() == 1 && args[0] == "--help") {
      printf("usage: pcsim %s%s%s\n%s\n", c.name, *c.arguments ? " " : "",
             c.arguments, c.summary);
      return kSuccess;
    }
    return c.run(c, args);
  }
  fprintf(stderr, "pcsim: no command \"%s\" (pcsim --help lists them)\n",
          name.c_str());
  return kUsage;
}
