// The pixel encoder's process, `pcsim-pixels`, which pcsim starts for each
// picture it draws in a terminal's own pixels. It is a program of its own
// so that libchafa and the glib under it link dynamically, here alone,
// while pcsim stays static.
#ifndef TOOLS_PIXELS_PIXEL_ENCODER_H_
#define TOOLS_PIXELS_PIXEL_ENCODER_H_

// pcsim-pixels sixel|kitty WIDTH HEIGHT: reads WIDTH × HEIGHT pixels of 3
// bytes (rows top first) from standard input and writes them encoded
// (pixel_encoding.h) to standard output. 0 when written, 1 when the
// picture was short or long or could not be written, 2 after a usage
// error, each failure with one line on stderr.
int pixel_encoder_main(int argc, char** argv);

#endif  // TOOLS_PIXELS_PIXEL_ENCODER_H_
