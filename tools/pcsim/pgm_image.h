// Binary PGM files (P5, maxval 255), the form in which pcsim reads and
// writes a screen's pixel values.
#ifndef TOOLS_PCSIM_PGM_IMAGE_H_
#define TOOLS_PCSIM_PGM_IMAGE_H_

#include <stdint.h>

#include <string>
#include <vector>

struct PgmImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;  // rows top first
};

// Parses a whole file: "P5", width, height and maxval separated by white
// space (with '#' comments), one white-space byte, then exactly width ×
// height bytes. Refuses anything else with a message.
bool parse_pgm_image(const std::string& bytes, PgmImage* image,
                     std::string* error);

std::string format_pgm_image(const PgmImage& image);

#endif  // TOOLS_PCSIM_PGM_IMAGE_H_
