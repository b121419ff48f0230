// The meanings of the error numbers of both programs (programs/*/
// error_codes.h, display/error_codes.h), one row a number, and what each
// row says of the request that failed; the first of several numbers shown
// explains a run.
#include "entries/host/error_notes.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "display/display_data.h"
#include "display/error_codes.h"
#include "display/modes.h"
#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/run/run_state.h"
#include "programs/rasterprint/error_codes.h"
#include "programs/viewer/error_codes.h"
#include "programs/viewer/viewer_limits.h"

namespace {

// Turns the error code that a program left in display::state into a line of text for the user.
// note searches the table of one program and calls the matching row's function, so a text is built
// only when it is needed, from the run state and machine settings of that moment. The functions
// about files share file_asked, and those about drives and files share drive_said, which adds
// where the drive leads on the host.
struct ErrorMeaning {
  uint16_t code;
  std::string (*says)();  // the meaning, with what was asked
};

const HostRunState& run() { return host_run_state(); }

// The host directory drive `drive` is: a mount for the run, a mount, or
// for C: the run's directory; empty for a drive that is not there.
std::string drive_directory(int drive) {
  if (drive < 0 || drive >= kDriveCount) return "";
  if (!machine_host->run_mount[drive].empty())
    return machine_host->run_mount[drive];
  if (!machine->settings.mount[drive].empty())
    return machine->settings.mount[drive];
  return drive == kDriveC ? machine_host->host_cwd : "";
}

std::string drive_said(int drive) {
  std::string letter = std::string(1, char('A' + drive)) + ":";
  std::string directory = drive_directory(drive);
  return directory.empty() ? letter + " is not mounted; pcsim mount " + letter +
                                 " DIR mounts it"
                           : letter + " is " + directory;
}

// The words of the program's command line.
std::vector<std::string> command_words() {
  const uint8_t* prefix = machine->program_prefix;
  // Starts with one empty word so that words.back() is valid from the first character. An empty
  // tail therefore gives one empty word, and a trailing blank leaves an empty last one.
  std::vector<std::string> words(1);
  // The length byte is at 0x80 and the text follows. The limit of 127 keeps the last index at
  // 0xFF, the end of the 256-byte prefix.
  for (int i = 0; i < prefix[0x80] && i < 127; ++i) {
    char c = char(prefix[0x81 + i]);
    if (c == ' ' || c == '\t') {
      // A run of blanks opens only one new word.
      if (!words.back().empty()) words.emplace_back();
    } else {
      // Capitals let a name typed in lower case match a request held in upper case.
      words.back() += char(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    }
  }
  return words;
}

// "; names are 8.3, so LONGNAME became LONGNAME" when a word of the
// command line names the requested file with a longer name.
std::string shortened() {
  const std::string& asked = run().dos_request;
  // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, the start of the
  // name.
  size_t start = asked.find_last_of("\\:") + 1;
  std::string base = asked.substr(start, asked.find('.', start) - start);
  for (const std::string& word : command_words()) {
    size_t from = word.find_last_of("\\:");
    std::string name = word.substr(from == std::string::npos ? 0 : from + 1);
    name = name.substr(0, name.find('.'));
    // LONGPICTURE matches a request for LONGPICT. The base must have exactly 8 characters, as a
    // shorter one such as LONG may begin the same way without being a cut name.
    if (name.size() > 8 && name.compare(0, base.size(), base) == 0 &&
        base.size() == 8)
      return "; names are 8.3, so " + name + " became " + base;
  }
  return "";
}

// The parenthesis stays open so that a caller can add to it, as no_file does with shortened();
// each caller has to close it.
std::string file_asked() {
  return run().dos_request + " (" + drive_said(run().dos_request_drive);
}

std::string no_file() { return "no file " + file_asked() + shortened() + ")"; }
std::string no_drive() {
  return "no drive " + run().dos_request + " (" +
         drive_said(run().dos_request_drive) + ")";
}
std::string no_directory() { return "no directory " + file_asked() + ")"; }
std::string read_failed() { return "reading " + file_asked() + ") failed"; }
std::string empty_file() { return file_asked() + ") is empty"; }
// A count with its thousands apart, as 55,815.
std::string grouped(unsigned count) {
  std::string digits = std::to_string(count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string long_file() {
  return file_asked() + ") is longer than " +
         grouped(viewpict::image_buffer_size) +
         " bytes, the most the viewer holds";
}
std::string dos_too_old() {
  const Settings& s = machine->settings;
  return "DOS " + std::to_string(s.dos_major) + "." +
         (s.dos_minor < 10 ? "0" : "") + std::to_string(s.dos_minor) +
         " is older than 2.0 (pcsim set dos-version 3.30)";
}
std::string memory_refused() {
  return "DOS cannot give the program the memory it needs in " +
         std::to_string(machine->settings.memory_kb) +
         " KB (pcsim set memory 640)";
}
std::string no_equals() {
  return "an option without '=' (the options are ASPECT=, COLOR=, WINDOW= and "
         "PORT=)";
}
std::string value_too_large() {
  return "a number above 32767 or below -32767, or of more than five digits";
}
std::string printer_failed() {
  if (!run().print_error.empty())
    return "the printer did not take the print: " + run().print_error;
  for (int p = 0; p < kPrinterCount; ++p) {
    const PrinterPort& port = run().printers[p];
    if (port.failure && !port.error.empty())
      return "the printer did not take the print: " + port.error;
  }
  return "the printer did not take the print";
}
// The modes of the programs' mode table, as "4, 5, ... 18 or 19".
std::string known_modes() {
  std::string list;
  for (const display::ModeEntry* e = display::mode_table; e->mode != 999; ++e)
    list += (list.empty()           ? ""
             : (e + 1)->mode == 999 ? " or "
                                    : ", ") +
            std::to_string(e->mode);
  return list;
}
std::string mode_unknown() {
  return "video mode " + std::to_string(machine->video.mode) +
         " is no graphics mode grafdump prints (pcsim mode N: " +
         known_modes() + ")";
}

const ErrorMeaning kViewerErrors[] = {
    {viewpict::kImageNotOpened, no_file},
    {viewpict::kDriveNotSelected, no_drive},
    {viewpict::kImageReadFailed, read_failed},
    {viewpict::kImageEmpty, empty_file},
    {viewpict::kImageTooLong, long_file},
    {viewpict::kDirectoryRefused, no_directory},
    {display::kDosTooOld, dos_too_old},
    {display::kMemoryRefused, memory_refused},
};

const ErrorMeaning kDumpErrors[] = {
    {grafdump::kNoEqualsSign, no_equals},
    {display::kValueTooLarge, value_too_large},
    {grafdump::kPrinterFailed, printer_failed},
    {grafdump::kModeUnknown, mode_unknown},
    {display::kDosTooOld, dos_too_old},
    {display::kMemoryRefused, memory_refused},
};

// The error numbers the program showed, in order: each report waits for a
// key, and the wait's watch keeps the number then in error_code.
std::vector<uint16_t> shown_errors;

void keep_shown_error() {
  uint16_t code = display::state.error_code;
  if (code != 0 && (shown_errors.empty() || shown_errors.back() != code))
    shown_errors.push_back(code);
}

// Why a later number followed the first one shown.
std::string followed(uint16_t first, uint16_t last) {
  std::string text =
      "; the " + std::to_string(last) + " after it followed from it";
  if (first == display::kValueTooLarge && last == grafdump::kNoEqualsSign)
    text += " (the digits left behind were read as an option without '=')";
  return text;
}

// A DOS program takes no options of the "--help" kind; its help is "?".
std::string help_hint() {
  std::vector<std::string> words = command_words();
  if (words.empty() || words[0].empty() || words[0][0] != '-') return "";
  return "; " + host_program_name() + " ? shows the help page";
}

// The first number a run showed explains it: a later one followed from it
// (1616 leaves digits that make 443). A number never shown (500, 3609)
// ends the run alone.
template <size_t N>
std::string note(const ErrorMeaning (&table)[N]) {
  uint16_t last = display::state.error_code;
  if (last == 0) return "";
  uint16_t first = shown_errors.empty() ? last : shown_errors.front();
  std::string text = "error " + std::to_string(first);
  for (const ErrorMeaning& row : table)
    if (row.code == first) text += ": " + row.says();
  if (first != last) text += followed(first, last);
  return text + help_hint();
}

}  // namespace

void watch_shown_errors() {
  shown_errors.clear();
  set_key_wait_watch(keep_shown_error);
}

// Call this after the run and before the next one builds display::state afresh, which sets
// error_code back to 0.
std::string viewer_error_note() { return note(kViewerErrors); }
std::string dump_error_note() { return note(kDumpErrors); }
