// Loading of the image file: opened read-only, read whole into one fixed
// buffer in a single request, refused when empty or too long, and handed
// on to the decoder.
#ifndef PROGRAMS_VIEWER_IMAGE_FILE_H_
#define PROGRAMS_VIEWER_IMAGE_FILE_H_

#include <stdint.h>

constexpr uint16_t image_buffer_size = 55815;

extern uint16_t image_handle;
extern uint8_t image_buffer[image_buffer_size];
extern uint16_t bytes_read;

// Opens image_path for reading. Error 11, reported, and false when DOS
// cannot open it.
bool open_image();

// Reads the file into image_buffer. Errors 885 (read failed), 892 (empty)
// and 896 (longer than the buffer), reported.
void read_image();

// read_image, then, with no error and at least two bytes, select_display
// and decode_pcx.
void load_image();

// Sets image_handle and bytes_read back to their load values.
void reset_image_file();

#endif  // PROGRAMS_VIEWER_IMAGE_FILE_H_
