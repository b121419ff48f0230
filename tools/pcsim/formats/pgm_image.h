// Binary PGM files (P5) with 8-bit values, the form in which pcsim reads
// and writes a screen's pixel values as netpbm writes them: the values as
// they stand, under a maxval of 1 to 255.
#ifndef TOOLS_PCSIM_FORMATS_PGM_IMAGE_H_
#define TOOLS_PCSIM_FORMATS_PGM_IMAGE_H_

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

struct PgmImage {
  int width = 0;
  int height = 0;
  int maxval = 255;
  std::vector<uint8_t> values;  // rows top first
};

// Reads one PGM from `in`, the header first: "P5", width, height and
// maxval separated by white space (with '#' comments), one white-space
// byte, then exactly width × height values, each at most maxval, and
// nothing after them. A size beyond `max_width` × `max_height` is refused
// before any value is read, so memory stays bounded whatever the input.
// Refuses anything else with a message (a 16-bit PGM too).
bool read_pgm_image(FILE* in, int max_width, int max_height, PgmImage* image,
                    std::string* error);

std::string format_pgm_image(const PgmImage& image);

#endif  // TOOLS_PCSIM_FORMATS_PGM_IMAGE_H_
