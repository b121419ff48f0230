// The viewer's start-up, command line and exit, and its help page.
#include "programs/viewer/start_up.h"

#include "display/console.h"
#include "display/modes.h"
#include "display/screen_state.h"
#include "platform/dos_files.h"
#include "platform/dos_process.h"
#include "programs/viewer/image_file.h"
#include "programs/viewer/image_name.h"

// The program's own memory block: prefix, stack, data and code.
static constexpr uint16_t program_paragraphs = 3964;
static constexpr uint8_t carriage_return = 0x0D;

uint8_t exit_code = 0;
uint8_t key_wait = 'n';
uint8_t command_tail[command_tail_size];
uint8_t start_drive = 0;
char start_directory[65] = "/";
uint8_t drive_number = 0;
uint8_t highest_drive = 0;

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

void reset_viewer() {
  reset_display_modes();
  reset_console();
  reset_screen_state();
  reset_image_name();
  reset_image_file();
  help_text = viewer_help_text;
  help_page_lines = 23;
  help_clears_window = 'n';
  restore_checks_mode = 'y';
  exit_code = 0;
  key_wait = 'n';
  for (uint16_t i = 0; i < command_tail_size; ++i) command_tail[i] = 0;
  start_drive = 0;
  start_directory[0] = '/';
  for (uint16_t i = 1; i < sizeof start_directory; ++i) start_directory[i] = 0;
  drive_number = 0;
  highest_drive = 0;
}

uint16_t skip_blanks(uint16_t position) {
  while (command_tail[position] == ' ' || command_tail[position] == '\t')
    ++position;
  return position;
}

uint16_t skip_word(uint16_t position) {
  for (;;) {
    const uint8_t c = command_tail[position];
    if (c == '\\' || c == ';') return position;
    if (c == '\t' || c == ' ' || c == '=') return skip_blanks(position + 1);
    if (c < 0x20) return position;
    ++position;
  }
}

static void record_start_directory() {
  DriveDirectory& record = drive_directories[drive_number - 1];
  uint16_t length = 0;
  while (length < sizeof start_directory && start_directory[length] != 0) {
    record.text[length] = start_directory[length];
    ++length;
  }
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
    for (uint16_t i = 0; i <= length; ++i) command_tail[i] = prefix[0x81 + i];
    command_tail[length + 1] = carriage_return;
  } else {
    for (uint16_t i = 0; i < room; ++i) command_tail[i] = prefix[0x81 + i];
    command_tail[room] = carriage_return;
    command_tail[room + 1] = carriage_return;
  }
}

bool viewer_start_up() {
  save_screen_state();
  if (static_cast<int8_t>(dos_get_version() & 0xFF) < 2) {
    error_code = 32765;
    report_error();
    return false;
  }
  if (!dos_resize_memory_block(program_paragraphs)) {
    error_code = 32767;
    report_error();
    return false;
  }
  start_drive = dos_get_current_drive();
  drive_number = start_drive + 1;
  const uint8_t drives = dos_select_drive(start_drive);
  highest_drive = drives <= 1 ? 1 : drives > 9 ? 9 : drives;
  if (highest_drive < drive_number) highest_drive = drive_number;
  dos_get_current_directory(drive_number, start_directory + 1);
  start_directory[sizeof start_directory - 1] = 0;
  if (drive_number >= 1 && drive_number <= 9) record_start_directory();
  copy_command_tail();
  return true;
}

void parse_viewer_command_line() {
  uint16_t position = skip_blanks(0);
  const uint8_t first = command_tail[position];
  if (first == '?' ||
      ((first == '\\' || first == '/') && command_tail[position + 1] == '?')) {
    show_help();
    return;
  }
  if (to_upper_letter(command_tail[position]) == 'W' &&
      to_upper_letter(command_tail[position + 1]) == 'A' &&
      to_upper_letter(command_tail[position + 2]) == 'I' &&
      to_upper_letter(command_tail[position + 3]) == 'T' &&
      (command_tail[position + 4] == ' ' || command_tail[position + 4] == '\t')) {
    position = skip_word(position);
    if (to_upper_letter(command_tail[position]) == 'K') key_wait = 'y';
    position = skip_word(position);
  }
  load_named_image(position);
  if (key_wait == 'y') {
    uint16_t key;
    while (!peek_key(&key)) {
    }
  }
}

void restore_drive_and_directory() {
  dos_select_drive(start_drive);
  dos_change_directory(start_directory);
}

void viewer_main() {
  reset_viewer();
  const bool started = viewer_start_up();
  if (started) {
    parse_viewer_command_line();
    restore_drive_and_directory();
  }
  restore_screen_state();
  if (error_code != 0) exit_code = 1;
  dos_terminate(exit_code);
}
