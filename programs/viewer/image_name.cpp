// Image name resolution: drive prefix, directory part, name field and the
// forced PCX extension, with the directory each drive contributes.
#include "programs/viewer/image_name.h"

#include "display/display_data.h"
#include "platform/dos_files.h"
#include "programs/viewer/error_codes.h"
#include "programs/viewer/image_file.h"
#include "programs/viewer/viewer_data.h"

namespace viewpict {

// A ':' ends a drive prefix only with at most this many characters before
// it.
static constexpr uint16_t prefix_search_limit = 69;
// How far take_directory_part looks for separators; one past the eightieth character is not seen.
static constexpr uint16_t directory_look_limit = 80;
// What image_path leaves for a directory record: the drive, the name, the
// extension and the zero take 15 of its bytes.
static constexpr uint16_t record_room = image_path_size - 15;

// A blank does not end the search, while the carriage return that closes command_tail does, so the
// search stays inside the tail.
static bool ends_prefix_search(uint8_t c) {
  return c == '\t' || (c < 0x20 && c != '\n') || c == '\\' || c == '/' ||
         c == ';' || c == ',';
}

// The record of drive `drive` (1 = A), or none beyond the ninth drive.
static DriveDirectory* record_of(uint8_t drive) {
  // Drives are numbered from 1 and the records from 0, so drive 0 would index before the array.
  if (drive == 0 || drive > 9) return nullptr;
  return &state.drive_directories[drive - 1];
}

// `drive` is written only when a ':' is found, so a caller compares the answer with `position`
// before reading it. The first character is never tested as the ':' itself.
uint16_t find_drive_prefix(uint16_t position, uint8_t* drive) {
  uint16_t at = position;
  for (uint16_t passed = 1;; ++passed) {
    if (ends_prefix_search(command_tail[at])) return position;
    ++at;
    if (command_tail[at] == ':') break;
    if (passed == prefix_search_limit) return position;
  }
  // Only the first character names the drive: 'B' gives 66 - 64 = 2, 'b' 98 - 96 = 2 and '2' 50 -
  // 48 = 2. "B:CAT" at 0 answers 2, the place of the 'C'.
  const uint8_t first = command_tail[position];
  if (first >= 'A' && first <= 'Z')
    *drive = first - 64;
  else if (first > 'Z')
    *drive = first - 96;
  else
    *drive = first - 48;
  return at + 1;
}

uint16_t take_drive_prefix(uint16_t position) {
  uint8_t drive;
  const uint16_t at = find_drive_prefix(position, &drive);
  if (at == position) return position;
  // A drive that is out of range is no error: its prefix is skipped and drive_number stays. With
  // highest_drive 3, "F:CAT" (drive 6) is looked up on the drive already current.
  if (drive == 0 || drive > state.highest_drive) return at;
  state.drive_number = drive;
  dos_select_drive(drive - 1);
  // DOS is asked which drive is current because a refused selection leaves the old one;
  // drive_number then follows the drive really in use.
  const uint8_t current = dos_get_current_drive();
  if (current != drive - 1) {
    state.drive_number = current + 1;
    display::state.error_code = kDriveNotSelected;
  }
  return at;
}

static bool ends_directory_look(uint8_t c) {
  return c == ';' || (c < 0x20 && c != '\n');
}

// Everything before the last separator is the directory: both "PICS\CAT" and "\PICS\CAT" change to
// "\PICS" and answer the place of 'C'. "\CAT" gives "\" alone, the root.
uint16_t take_directory_part(uint16_t position) {
  state.chars_left = directory_look_limit;
  uint16_t at = position;
  uint16_t last_separator = 0;
  bool separator_found = false;
  while (state.chars_left != 0 && !ends_directory_look(command_tail[at])) {
    if (command_tail[at] == '\\' || command_tail[at] == '/') {
      last_separator = at;
      separator_found = true;
    }
    ++at;
    --state.chars_left;
  }
  if (!separator_found) return position;

  // The directory text, always from the root: "\" and what lies before
  // the last separator, a leading separator counted as that "\".
  char directory[record_room + 1];
  uint16_t from = position;
  const uint8_t first = command_tail[position];
  if (first == '\\' || first == '/') ++from;
  uint16_t length = 1 + (last_separator > from ? last_separator - from : 0);
  // The one added is for the '/' that the record puts after the directory.
  if (length + 1 > record_room) {
    display::state.error_code = kDirectoryRefused;
    return position;
  }
  directory[0] = '\\';
  for (uint16_t i = 1; i < length; ++i)
    directory[i] = command_tail[from + i - 1];
  directory[length] = 0;
  if (!dos_change_directory(directory)) {
    display::state.error_code = kDirectoryRefused;
    return position;
  }
  if (DriveDirectory* record = record_of(state.drive_number)) {
    // The root is recorded as an empty text: the path then has no directory, and DOS resolves it
    // in the current directory, which is now the root.
    if (length == 1) {
      record->text[0] = 0;
      record->length = 0;
    } else {
      for (uint16_t i = 0; i < length; ++i) record->text[i] = directory[i];
      record->text[length] = '/';
      record->text[length + 1] = 0;
      record->length = length + 1;
    }
  }
  return last_separator + 1;
}

void build_name_field(uint16_t position) {
  auto& name_field = state.name_field;
  for (char& c : name_field) c = ' ';
  while (command_tail[position] == ' ' || command_tail[position] == '\t')
    ++position;
  state.chars_left = 0;
  // Counts what is left of the name part, so the copy below cannot run past its end. A tab is
  // counted here but stops the copy.
  for (uint16_t at = position;; ++at) {
    const uint8_t c = command_tail[at];
    if ((c < 0x20 && c != '\t') || c == ';' || c == '\\') break;
    ++state.chars_left;
  }
  for (uint16_t taken = 0; taken < sizeof name_field && state.chars_left != 0;
       ++taken, ++position, --state.chars_left) {
    const uint8_t c = command_tail[position];
    if (c == '\t' || c == ',' || c == '.') return;
    if (c == '*') {
      for (; taken < sizeof name_field; ++taken) name_field[taken] = '?';
      return;
    }
    name_field[taken] = static_cast<char>(c);
  }
}

// The drive comes first, since the directory change acts on the current drive and both the path
// and the record depend on drive_number.
void resolve_image_name(uint16_t position) {
  auto& image_path = state.image_path;
  position = take_drive_prefix(position);
  if (display::state.error_code != 0) return;
  uint16_t length = 0;
  image_path[length++] = static_cast<char>('A' - 1 + state.drive_number);
  image_path[length++] = ':';
  while (command_tail[position] == ' ' || command_tail[position] == '\n')
    ++position;
  position = take_directory_part(position);
  if (display::state.error_code != 0) return;
  // The record is used even when no directory was typed. A drive past the ninth has none, and its
  // path relies on the directory current on that drive.
  if (const DriveDirectory* record = record_of(state.drive_number)) {
    for (uint16_t i = 0; i < record->length && i < record_room; ++i)
      image_path[length++] = record->text[i];
  }
  build_name_field(position);
  // All eight positions go in, trailing blanks too, and a typed extension is gone: "CAT.GIF" ends
  // the path as "CAT", five blanks and ".PCX".
  for (char c : state.name_field) image_path[length++] = c;
  static const char extension[] = ".PCX";
  for (uint16_t i = 0; i < 4; ++i) image_path[length++] = extension[i];
  image_path[length] = 0;
}

void load_named_image(uint16_t position) {
  resolve_image_name(position);
  if (display::state.error_code != 0) return;
  if (!open_image()) return;
  load_image();
}

}  // namespace viewpict
