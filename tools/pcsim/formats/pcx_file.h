// What pcsim reads of a PCX file itself (the viewer reads only what it
// draws): the header's packing and size, and the palette the file carries.
// The layout is the format's one header (programs/viewer/pcx_layout.h);
// the rows are pcx_codec's.
#ifndef TOOLS_PCSIM_FORMATS_PCX_FILE_H_
#define TOOLS_PCSIM_FORMATS_PCX_FILE_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "platform/host/video/palette.h"

// The longest PCX file pcsim reads whole: what view --crop shows a part
// of and recode writes again.
constexpr size_t kPcxLargestRead = size_t(16) << 20;

struct PcxHeader {
  int bits_per_pixel = 0;  // of one plane
  int planes = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // the picture's place
  int bytes_per_line = 0;                      // of one plane's row
};

// Whether `bytes` begin like a PCX file: manufacturer byte 0Ah.
bool looks_like_pcx(const std::string& bytes);

// The header of a whole file; false with a message when it has none.
bool parse_pcx_header(const std::string& bytes, PcxHeader* header,
                      std::string* error);

// The bytes of the 256-colour palette that ends an 8-bit file of one
// plane (its 0Ch mark and 768 colour bytes), or none.
std::string pcx_end_palette(const std::string& bytes, const PcxHeader& header);

// The palette the file carries: for 8 bits in one plane the 256 colours
// after the 0Ch byte that ends the file's last 769 bytes, for the other
// packings the header's 16 colours. False with the reason when it carries
// none: an 8-bit file without that end, a true-colour file, or a header
// whose colours for the values the file's depth can use (2 for 1 bit in
// one plane, ... 16 for 4 bits) are all one colour: what programs write
// that set no palette.
bool pcx_palette(const std::string& bytes, const PcxHeader& header,
                 std::vector<RgbColour>* colours, std::string* why);

#endif  // TOOLS_PCSIM_FORMATS_PCX_FILE_H_
