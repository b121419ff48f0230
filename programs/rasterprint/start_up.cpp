// The printer-dump program's spine. The screen state is recorded right
// after the start-up tests and put back on every way out; any failure
// before the print means nothing reaches the printer.
#include "programs/rasterprint/start_up.h"

#include "display/console.h"
#include "display/display_data.h"
#include "display/error_codes.h"
#include "display/in_place.h"
#include "display/modes.h"
#include "display/screen_state.h"
#include "platform/dos_process.h"
#include "programs/rasterprint/dump_data.h"
#include "programs/rasterprint/dump_options.h"
#include "programs/rasterprint/error_codes.h"
#include "programs/rasterprint/raster_output.h"

namespace grafdump {
namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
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

// Skips blanks, tabs and one '/'; true when "?" or "/?" follows.
bool help_requested() {
  const uint8_t*& position = state.scan_position;
  while (*position == kBlank || *position == kTab) ++position;
  if (*position == '/') ++position;
  return position[0] == '?' || (position[0] == '/' && position[1] == '?');
}

void print_window() {
  parse_dump_options();
  if (display::state.error_code != 0 || display::state.error_shown != 'n')
    return;
  const uint8_t mode = display::state.current_mode;
  uint8_t mode_to_use;
  if (!display::check_mode(mode, &mode_to_use)) {
    display::state.error_code = kModeUnknown;
    display::report_error();
    return;
  }
  display::setup_display(mode);
  normalise_window();
  print_screen();
}

}  // namespace

void reset_program() {
  new (&display::state, display::in_place)
      display::DisplayData{.help_text = kHelpText,
                           .help_page_lines = kHelpLines,
                           .help_clears_window = 'y',
                           .restore_checks_mode = 'n'};
  new (&state, display::in_place) DumpData{};
}

void dump_start_up() {
  // The major version read unsigned: only 0 and 1 fail. VIEWPICT reads it
  // as a signed byte and refuses 80h and above too; no DOS reports such a
  // major, so the two tests answer alike on every DOS there is, and each
  // keeps its own.
  if ((dos_get_version() & 0xFF) < 2) {
    display::state.error_code = display::kDosTooOld;
    display::report_error();
    return;
  }
  if (!dos_resize_memory_block(kImageParagraphs)) {
    display::state.error_code = display::kMemoryRefused;
    display::report_error();
    return;
  }
  // The length byte, its characters and DOS's carriage return, as far as
  // the prefix holds them; the carriage return after them ends the text
  // even when the prefix's own is missing.
  const uint8_t* prefix = dos_program_prefix();
  uint16_t count = prefix[kTailLength] + 1u;
  if (count > kPrefixSize - kTailLength - 1)
    count = kPrefixSize - kTailLength - 1;
  for (uint16_t i = 0; i < count; ++i)
    command_tail[i] = prefix[kTailLength + 1 + i];
  command_tail[count] = kCarriageReturn;
}

void dump_main() {
  reset_program();
  dump_start_up();
  display::save_screen_state();
  if (display::state.error_code == 0) {
    if (help_requested())
      display::show_help();
    else
      print_window();
  }
  if (display::state.error_code != 0 || display::state.error_shown != 'n')
    state.exit_code = 1;
  display::restore_screen_state();
  dos_terminate(state.exit_code);
}

}  // namespace grafdump
