// Opening and reading the image file into the fixed image buffer.
#include "programs/viewer/image_file.h"

#include "display/console.h"
#include "display/display_data.h"
#include "platform/dos_files.h"
#include "programs/viewer/error_codes.h"
#include "programs/viewer/pcx_decode.h"
#include "programs/viewer/viewer_data.h"

namespace viewpict {
namespace {

// Receives the probe byte that tells a full buffer from a longer file.
uint8_t probe_byte;

}  // namespace

bool open_image() {
  if (!dos_open_file(state.image_path, 0, &state.image_handle)) {
    display::state.error_code = kImageNotOpened;
    display::report_error();
    return false;
  }
  return true;
}

void read_image() {
  // Cleared before the read, so that a failed read leaves 0 here and not an earlier count.
  state.bytes_read = 0;
  uint16_t count;
  if (!dos_read_file(state.image_handle, image_buffer, image_buffer_size,
                     &count)) {
    display::state.error_code = kImageReadFailed;
    display::report_error();
    return;
  }
  state.bytes_read = count;
  // Fewer bytes than asked for means the file ended inside the buffer, so no probe is needed; of
  // these short reads only a count of 0 is an error.
  if (count < image_buffer_size) {
    if (count == 0) {
      display::state.error_code = kImageEmpty;
      display::report_error();
    }
    return;
  }
  // A file of exactly 55815 bytes gives a count of 0 here and is accepted; one byte more gives 1
  // and is refused.
  if (!dos_read_file(state.image_handle, &probe_byte, 1, &count)) {
    display::state.error_code = kImageReadFailed;
    display::report_error();
    return;
  }
  if (count != 0) {
    display::state.error_code = kImageTooLong;
    display::report_error();
  }
}

void load_image() {
  read_image();
  // A one-byte file ends here without an error and without drawing.
  if (display::state.error_code != 0 || state.bytes_read < 2) return;
  // Has to come before decode_pcx, which takes the geometry from display::state.
  select_display();
  decode_pcx();
}

}  // namespace viewpict
