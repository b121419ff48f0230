// The viewer's program-wide variables. Everything whose value at the start
// of a run matters is in one record, so that one assignment at the start
// of viewer_main puts it back to its load values and a program can run
// again in the same process; the two buffers beside it are filled before
// they are read, and nothing of a run before shows through them. The load
// values are constant initialisers: nothing runs before the entry.
#ifndef PROGRAMS_VIEWER_VIEWER_DATA_H_
#define PROGRAMS_VIEWER_VIEWER_DATA_H_

#include <stdint.h>

#include "programs/viewer/viewer_limits.h"

namespace viewpict {

constexpr uint16_t command_tail_size = 83;
constexpr uint16_t image_path_size = 84;

// The directory text a drive contributes to image_path, zero-terminated:
// "/" plus the start directory plus "/" for the start drive, or "\" plus
// the directory changed to plus "/"; empty when nothing is recorded.
struct DriveDirectory {
  char text[83];
  uint16_t length;
};

struct ViewerData {
  // Start-up, command line and exit (start_up.h).
  uint8_t exit_code = 0;           // 1 when error_code is set at the end
  uint8_t key_wait = 'n';          // 'y': wait for a key after the image
  uint8_t start_drive = 0;         // 0 = A
  char start_directory[65] = "/";  // '/' and the start drive's directory
  uint8_t drive_number = 0;        // 1 = A: the drive the image name names
  uint8_t highest_drive = 0;       // highest drive a prefix may name

  // Image name resolution (image_name.h).
  DriveDirectory drive_directories[9] = {};  // drives 1 to 9, A: to I:
  char image_path[image_path_size] = {};
  char name_field[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  uint16_t chars_left = 0;

  // Image file loading (image_file.h).
  uint16_t image_handle = 0;
  uint16_t bytes_read = 0;
};

extern constinit ViewerData state;

// The command tail, its CR and one more CR, copied at start-up.
extern uint8_t command_tail[command_tail_size];
// The image file, read whole; bytes_read of it are the file's.
extern uint8_t image_buffer[image_buffer_size];

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_VIEWER_DATA_H_
