// Loading of the image file: opened read-only, read whole into one fixed
// buffer in a single request, refused when empty or too long, and handed
// on to the decoder. Its variables, image_handle and bytes_read, and the
// buffer are in viewer_data.h.
#ifndef PROGRAMS_VIEWER_IMAGE_FILE_H_
#define PROGRAMS_VIEWER_IMAGE_FILE_H_

namespace viewpict {

// Opens image_path for reading. Error 11, reported, and false when DOS
// cannot open it.
bool open_image();

// Reads the file into image_buffer. Errors 885 (read failed), 892 (empty)
// and 896 (longer than the buffer), reported.
void read_image();

// read_image, then, with no error and at least two bytes, select_display
// and decode_pcx.
void load_image();

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_IMAGE_FILE_H_
