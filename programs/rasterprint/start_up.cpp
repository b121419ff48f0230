// The printer-dump program's spine. The screen state is recorded right
// after the start-up tests and put back on every way out; any failure
// before the print means nothing reaches the printer.
#include "programs/rasterprint/start_up.h"

#include "display/console.h"
#include "display/modes.h"
#include "display/option_values.h"
#include "display/screen_state.h"
#include "platform/dos_process.h"
#include "programs/rasterprint/dump_options.h"
#include "programs/rasterprint/raster_output.h"

uint8_t command_tail[command_tail_capacity];
uint8_t exit_code = 0;

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
constexpr uint16_t kDosTooOld = 32765;
constexpr uint16_t kMemoryRefused = 32767;
constexpr uint16_t kModeUnknown = 7719;
constexpr uint16_t kImageParagraphs = 405;
constexpr uint16_t kTailLength = 0x80;  // in the program prefix
constexpr uint16_t kPrefixSize = 256;

// 24 lines of 40 characters (the tenth 35), each ended by '$'.
constexpr char kHelpText[] =
    "                                        $"
    "                                        $"
    "GRAFDUMP - PCL screen raster printer    $"
    "Rebuilt for the virtual PC project      $"
    "To use send ESC*r#A which is START      $"
    "RASTER GRAPHICS after whatever other    $"
    "options you choose. On return send      $"
    "ESC*rB which is END RASTER GRAPHICS.    $"
    "(#=0 or 1 above. ESC= ascii code 27.)   $"
    "(See your printer's manual.)       $"
    "Optional parameters on command line:    $"
    "ASPECT=Xold,Yold,Xnew,Ynew 1<=NMBR<=1024$"
    "  Negative new values flip that axis.   $"
    "  Absolute value for new must be >= old.$"
    "COLOR={-#,0,#} 0 prints only black.     $"
    "  Negative colors print \"except\"...     $"
    "WINDOW=Xlow,Ylow,Xhigh,Yhigh   LOW<=HIGH$"
    "  Xlow and Xhigh will be byte-rounded.  $"
    "PORT=# (1<=#<=3 for the active printer.)$"
    "  Modes: 4,5,6,9,10,13,14,16,17,18,19.  $"
    "Return code=1 if error occurs, else 0.  $"
    "Virtual PC project graphics tools       $"
    "Notes and sources: see the README       $"
    "* HELP SCREEN--PRESS ANY KEY TO EXIT *  $";
constexpr uint16_t kHelpLines = 24;

// Every program-wide variable back to its load value, and the library's
// switches set the way this program uses them.
void load_program_state() {
  reset_console();
  reset_display_modes();
  reset_screen_state();
  reset_option_values();
  help_text = kHelpText;
  help_page_lines = kHelpLines;
  help_clears_window = 'y';
  restore_checks_mode = 'n';
  exit_code = 0;
  for (uint16_t i = 0; i < command_tail_capacity; ++i) command_tail[i] = 0;
  dump_settings = kLoadSettings;
  scan_position = command_tail;
  for (uint16_t i = 0; i < row_buffer_size; ++i) row_buffer[i] = 0;
  row_position = 0;
  dot_mask = 0x80;
  current_row = 0;
  current_column = 0;
}

// Skips blanks, tabs and one '/'; true when "?" or "/?" follows.
bool help_requested() {
  while (*scan_position == kBlank || *scan_position == kTab) ++scan_position;
  if (*scan_position == '/') ++scan_position;
  return scan_position[0] == '?' ||
         (scan_position[0] == '/' && scan_position[1] == '?');
}

void print_window() {
  parse_dump_options();
  if (error_code != 0 || error_shown != 'n') return;
  uint8_t mode_to_use;
  if (!check_mode(current_mode, &mode_to_use)) {
    error_code = kModeUnknown;
    report_error();
    return;
  }
  setup_display(current_mode);
  normalise_window();
  print_screen();
}

}  // namespace

void dump_start_up() {
  if ((dos_get_version() & 0xFF) < 2) {
    error_code = kDosTooOld;
    report_error();
    return;
  }
  if (!dos_resize_memory_block(kImageParagraphs)) {
    error_code = kMemoryRefused;
    report_error();
    return;
  }
  // The length byte, its characters and DOS's carriage return, as far as
  // the prefix holds them; the carriage return after them ends the text
  // even when the prefix's own is missing.
  const uint8_t* prefix = dos_program_prefix();
  uint16_t count = prefix[kTailLength] + 1u;
  if (count > kPrefixSize - kTailLength - 1) count = kPrefixSize - kTailLength - 1;
  for (uint16_t i = 0; i < count; ++i) command_tail[i] = prefix[kTailLength + 1 + i];
  command_tail[count] = kCarriageReturn;
}

void dump_main() {
  load_program_state();
  dump_start_up();
  save_screen_state();
  if (error_code == 0) {
    if (help_requested())
      show_help();
    else
      print_window();
  }
  if (error_code != 0 || error_shown != 'n') exit_code = 1;
  restore_screen_state();
  dos_terminate(exit_code);
}
