// Opening and reading the image file into the fixed image buffer.
#include "programs/viewer/image_file.h"

#include "display/console.h"
#include "platform/dos_files.h"
#include "programs/viewer/image_name.h"
#include "programs/viewer/pcx_decode.h"

uint16_t image_handle = 0;
uint8_t image_buffer[image_buffer_size];
uint16_t bytes_read = 0;

// Receives the probe byte that tells a full buffer from a longer file.
static uint8_t probe_byte;

void reset_image_file() {
  image_handle = 0;
  bytes_read = 0;
}

bool open_image() {
  if (!dos_open_file(image_path, 0, &image_handle)) {
    error_code = 11;
    report_error();
    return false;
  }
  return true;
}

void read_image() {
  bytes_read = 0;
  uint16_t count;
  if (!dos_read_file(image_handle, image_buffer, image_buffer_size, &count)) {
    error_code = 885;
    report_error();
    return;
  }
  bytes_read = count;
  if (count < image_buffer_size) {
    if (count == 0) {
      error_code = 892;
      report_error();
    }
    return;
  }
  if (!dos_read_file(image_handle, &probe_byte, 1, &count)) {
    error_code = 885;
    report_error();
    return;
  }
  if (count != 0) {
    error_code = 896;
    report_error();
  }
}

void load_image() {
  read_image();
  if (error_code != 0 || bytes_read < 2) return;
  select_display();
  decode_pcx();
}
