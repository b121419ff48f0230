// Decoding of the PCX data in image_buffer straight into video memory, at
// the rows and the column that the file's header names, in whatever mode
// the screen is in. Nothing is converted: no palette, no plane selection.
#ifndef PROGRAMS_VIEWER_PCX_DECODE_H_
#define PROGRAMS_VIEWER_PCX_DECODE_H_

namespace viewpict {

// Looks up the current video mode (mode 4 when it has no table row) and
// sets up the display geometry for it.
void select_display();

// Expands the run-length data into rows Ymin to Ymax. Draws nothing when
// the file holds no data, Xmin lies beyond max_x, or Ymin or Ymax (0
// standing for max_y) lies beyond max_y.
void decode_pcx();

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_PCX_DECODE_H_
