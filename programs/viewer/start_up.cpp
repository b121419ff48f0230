// The viewer's start-up, command line and exit, and its help page.
#include "programs/viewer/start_up.h"

#include "display/console.h"
#include "display/display_data.h"
#include "display/error_codes.h"
#include "display/in_place.h"
#include "display/screen_state.h"
#include "platform/dos_files.h"
#include "platform/dos_process.h"
#include "programs/viewer/image_name.h"
#include "programs/viewer/viewer_data.h"

namespace viewpict {

// The program's own memory block: prefix, stack, data and code.
static constexpr uint16_t program_paragraphs = 3964;
static constexpr uint8_t carriage_return = 0x0D;

// Twenty-three lines, each 40 characters wide and ended by '$'; the last
// is 38 characters long.
static const char viewer_help_text[] =
    "                                        $"
    "VIEWPICT - PCX picture viewer           $"
    "Rebuilt for the virtual PC project      $"
    "                                        $"
    "Displays PCX-format images. Uses modes  $"
    "4,5,6,9,10,14,17,& 19. Use DOS 2.1 or>. $"
    "Program will exit IMMEDIATELY after     $"
    "placing the image on the screen unless  $"
    "WAIT {option} is specified before the   $"
    "image name.  WAIT KEY will wait for a   $"
    "key which will REMAIN in the buffer.    $"
    "PC should be already be in the correct  $"
    "screen mode for the image to be shown.  $"
    "Max. image file size: about 55K bytes.  $"
    "Program requires about 65K free RAM.    $"
    "Return code=1 if error occurs, else 0.  $"
    "EXAMPLE: VIEWPICT WAIT KEY HORSE.PCX    $"
    "                                        $"
    "For more information contact:           $"
    "The virtual PC project team             $"
    "See the project's README for contacts   $"
    "                                        $"
    "* HELP SCREEN--PRESS ANY KEY TO EXIT *$";

// Both records are rebuilt in place, which wipes anything stored in them, so this has to come
// before the first step that uses either.
void reset_program() {
  new (&display::state, display::in_place)
      display::DisplayData{.help_text = viewer_help_text,
                           .help_page_lines = 23,
                           .help_clears_window = 'n',
                           .restore_checks_mode = 'y'};
  new (&state, display::in_place) ViewerData{};
}

// No length is checked here or in skip_word: the carriage return that copy_command_tail puts after
// the text stops them.
uint16_t skip_blanks(uint16_t position) {
  while (command_tail[position] == ' ' || command_tail[position] == '\t')
    ++position;
  return position;
}

// The blank or tab after the word is required, so an image called WAIT.PCX or WAITING is not taken
// for the option. A mismatch ends the test before later bytes are read.
bool wait_word_at(uint16_t position) {
  using display::to_upper_letter;
  return to_upper_letter(command_tail[position]) == 'W' &&
         to_upper_letter(command_tail[position + 1]) == 'A' &&
         to_upper_letter(command_tail[position + 2]) == 'I' &&
         to_upper_letter(command_tail[position + 3]) == 'T' &&
         (command_tail[position + 4] == ' ' ||
          command_tail[position + 4] == '\t');
}

// In "WAIT KEY HORSE.PCX" a call at 0 answers 5 and a call at 5 answers 9. A blank, tab or '=' is
// passed over; '\', ';' and control characters are left for the caller.
uint16_t skip_word(uint16_t position) {
  for (;;) {
    const uint8_t c = command_tail[position];
    if (c == '\\' || c == ';') return position;
    // Tab is tested before the control characters, as it lies below 20h too.
    if (c == '\t' || c == ' ' || c == '=') return skip_blanks(position + 1);
    if (c < 0x20) return position;
    ++position;
  }
}

// Needs drive_number from 1 to 9, which the caller checks, because it indexes the records
// directly.
static void record_start_directory() {
  const auto& start_directory = state.start_directory;
  DriveDirectory& record = state.drive_directories[state.drive_number - 1];
  uint16_t length = 0;
  while (length < sizeof start_directory && start_directory[length] != 0) {
    record.text[length] = start_directory[length];
    ++length;
  }
  // The name is appended straight after the record, so "\PICS" is stored as "\PICS/" with length
  // 6. A single character gets no '/'.
  if (length > 1) record.text[length++] = '/';
  record.text[length] = 0;
  record.length = length;
}

static void copy_command_tail() {
  const uint8_t* prefix = dos_program_prefix();
  const uint16_t length = prefix[0x80];
  // Room for the tail and two CRs; a longer tail is cut to fit.
  const uint16_t room = command_tail_size - 2;
  if (length <= room) {
    // The `<=` takes the byte after the text as well, DOS's own carriage return. A tail of 5
    // characters fills places 0 to 5, and the added return goes to 6.
    for (uint16_t i = 0; i <= length; ++i) command_tail[i] = prefix[0x81 + i];
    command_tail[length + 1] = carriage_return;
  } else {
    for (uint16_t i = 0; i < room; ++i) command_tail[i] = prefix[0x81 + i];
    command_tail[room] = carriage_return;
    command_tail[room + 1] = carriage_return;
  }
}

bool viewer_start_up() {
  // Saved before the tests because viewer_main restores the screen even when one of them fails.
  display::save_screen_state();
  // The major version as a signed byte: 80h and above fail too. GRAFDUMP
  // reads it unsigned; no DOS reports a major of 80h or more, so the two
  // tests answer alike on every DOS there is, and each keeps its own.
  if (static_cast<int8_t>(dos_get_version() & 0xFF) < 2) {
    display::state.error_code = display::kDosTooOld;
    display::report_error();
    return false;
  }
  if (!dos_resize_memory_block(program_paragraphs)) {
    display::state.error_code = display::kMemoryRefused;
    display::report_error();
    return false;
  }
  state.start_drive = dos_get_current_drive();
  state.drive_number = state.start_drive + 1;
  // Selecting the drive that is already current changes nothing; the call is made for its answer,
  // the number of drives.
  const uint8_t drives = dos_select_drive(state.start_drive);
  uint8_t& highest_drive = state.highest_drive;
  // The count is held to 1 to 9, then raised if the starting drive lies higher: 26 drives give 9,
  // but a start on drive 11 gives 11.
  highest_drive = drives <= 1 ? 1 : drives > 9 ? 9 : drives;
  if (highest_drive < state.drive_number) highest_drive = state.drive_number;
  auto& start_directory = state.start_directory;
  // DOS gives the directory without its leading separator, so the text goes in from the second
  // character and the first is kept.
  dos_get_current_directory(state.drive_number, start_directory + 1);
  start_directory[sizeof start_directory - 1] = 0;
  if (state.drive_number >= 1 && state.drive_number <= 9)
    record_start_directory();
  copy_command_tail();
  return true;
}

void parse_viewer_command_line() {
  uint16_t position = skip_blanks(0);
  const uint8_t first = command_tail[position];
  if (first == '?' ||
      ((first == '\\' || first == '/') && command_tail[position + 1] == '?')) {
    display::show_help();
    return;
  }
  if (wait_word_at(position)) {
    // The first call passes WAIT, the second its option, of which only the first letter is looked
    // at.
    position = skip_word(position);
    if (display::to_upper_letter(command_tail[position]) == 'K')
      state.key_wait = 'y';
    position = skip_word(position);
  }
  load_named_image(position);
  // Peeking leaves the key in the buffer, as the help page promises. The wait does not look at
  // error_code.
  if (state.key_wait == 'y') {
    uint16_t key;
    while (!display::peek_key(&key)) {
    }
  }
}

// The drive goes first: start_directory is given without a drive, so DOS applies it to the current
// one.
void restore_drive_and_directory() {
  dos_select_drive(state.start_drive);
  dos_change_directory(state.start_directory);
}

void viewer_main() {
  reset_program();
  const bool started = viewer_start_up();
  // After a failed start-up start_drive and start_directory were not recorded, so there is nothing
  // to go back to.
  if (started) {
    parse_viewer_command_line();
    restore_drive_and_directory();
  }
  display::restore_screen_state();
  // The silent errors 500 and 3609 count here too, and the exit code is the only sign of them.
  if (display::state.error_code != 0) state.exit_code = 1;
  dos_terminate(state.exit_code);
}

}  // namespace viewpict
