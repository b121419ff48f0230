// Resolution of the image name on the command line into the full DOS path
// of the image file: an optional drive prefix made current, an optional
// directory part changed to from the root, an eight-position name and the
// extension that is always PCX. Its variables (drive_directories,
// image_path, name_field, chars_left) are in viewer_data.h.
#ifndef PROGRAMS_VIEWER_IMAGE_NAME_H_
#define PROGRAMS_VIEWER_IMAGE_NAME_H_

#include <stdint.h>

namespace viewpict {

// Resolves the name at `position` in command_tail; when that succeeds,
// opens the file and has it loaded and drawn. The outcome is error_code.
void load_named_image(uint16_t position);

// Fills image_path; on failure error_code is 500 or 3609, not reported.
void resolve_image_name(uint16_t position);

// The position after a drive prefix's ':', with the drive it names in
// `drive` (1 = A; 0 or past the last drive for one that is passed over),
// or `position` when there is none. Changes nothing.
uint16_t find_drive_prefix(uint16_t position, uint8_t* drive);

// The position after a drive prefix's ':' (the drive made current), or
// `position` when there is none. Error 500 when DOS keeps another drive.
uint16_t take_drive_prefix(uint16_t position);

// Changes to the directory part from the root of the drive and records it;
// answers the position of the file-name part. Error 3609 when DOS refuses
// or the directory would not fit image_path.
uint16_t take_directory_part(uint16_t position);

// Fills name_field from the file-name part: up to eight characters as
// typed, '*' filling the rest with '?'.
void build_name_field(uint16_t position);

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_IMAGE_NAME_H_
