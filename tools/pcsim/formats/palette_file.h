// Palettes in files, for `pcsim palette load`: a PCX file's own palette, a
// netpbm PPM whose pixels are the colours in index order, or a GIMP
// palette (.gpl). The kind is told by the file's first bytes.
#ifndef TOOLS_PCSIM_FORMATS_PALETTE_FILE_H_
#define TOOLS_PCSIM_FORMATS_PALETTE_FILE_H_

#include <string>
#include <vector>

#include "platform/host/video/palette.h"

constexpr size_t kPaletteFileColours = 256;
// The longest palette file read: a PCX file, whose palette is at its end,
// can be large; a PPM or GIMP palette of 256 colours is a few KB.
constexpr size_t kPaletteFileLimit = 1 << 20;

// The colours of a whole file, 8 bits per channel (a PPM of another maxval
// is scaled, rounded): 1 to 256 of them. False with a one-line message for
// a file of another kind, a damaged one, or one with more than 256 colours.
bool parse_palette_file(const std::string& bytes,
                        std::vector<RgbColour>* colours, std::string* error);

#endif  // TOOLS_PCSIM_FORMATS_PALETTE_FILE_H_
