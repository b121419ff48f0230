// The PCX header fields and palettes that pcsim reads.
#include "tools/pcsim/formats/pcx_file.h"

#include <stdint.h>

#include "programs/viewer/pcx_layout.h"

namespace {

using pcx::kEndPaletteMark, pcx::kEndPaletteSize, pcx::kHeaderColours,
    pcx::kHeaderSize;

// Two bytes, low byte first: 80h 02h gives 80h | 02h << 8 = 640. The casts keep a byte above 7Fh
// from sign-extending where char is signed. The caller makes sure that at + 1 is inside `bytes`.
int word(const std::string& bytes, size_t at) {
  return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8;
}

RgbColour colour_at(const std::string& bytes, size_t at) {
  return {uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2])};
}

}  // namespace

bool looks_like_pcx(const std::string& bytes) {
  return !bytes.empty() &&
         uint8_t(bytes[pcx::kManufacturerAt]) == pcx::kManufacturer;
}

bool parse_pcx_header(const std::string& bytes, PcxHeader* header,
                      std::string* error) {
  // The length is checked before any field is read, so the fixed offsets below need no checks of
  // their own; on failure `header` is left untouched.
  if (!looks_like_pcx(bytes) || bytes.size() < kHeaderSize) {
    *error = bytes.size() < kHeaderSize && looks_like_pcx(bytes)
                 ? "not a PCX file (shorter than its header)"
                 : "not a PCX file";
    return false;
  }
  header->bits_per_pixel = uint8_t(bytes[pcx::kBitsPerPixelAt]);
  header->xmin = word(bytes, pcx::kXminAt);
  header->ymin = word(bytes, pcx::kYminAt);
  header->xmax = word(bytes, pcx::kXmaxAt);
  header->ymax = word(bytes, pcx::kYmaxAt);
  header->planes = uint8_t(bytes[pcx::kPlanesAt]);
  header->bytes_per_line = word(bytes, pcx::kBytesPerLineAt);
  return true;
}

std::string pcx_end_palette(const std::string& bytes, const PcxHeader& header) {
  // The size test keeps the palette from overlapping the header and the subtraction below from
  // wrapping.
  if (header.bits_per_pixel != 8 || header.planes != 1 ||
      bytes.size() < kHeaderSize + kEndPaletteSize)
    return "";
  size_t start = bytes.size() - kEndPaletteSize;
  // The mark stays in the result, so the string can be written back at the end of a file as it is.
  return uint8_t(bytes[start]) == kEndPaletteMark ? bytes.substr(start) : "";
}

bool pcx_palette(const std::string& bytes, const PcxHeader& header,
                 std::vector<RgbColour>* colours, std::string* why) {
  colours->clear();
  if (header.bits_per_pixel == 8 && header.planes == 1) {
    // 0 stands for a file too short for a palette; a real start is never below kHeaderSize, so the
    // two can't be confused.
    size_t start = bytes.size() >= kHeaderSize + kEndPaletteSize
                       ? bytes.size() - kEndPaletteSize
                       : 0;
    if (start == 0 || uint8_t(bytes[start]) != kEndPaletteMark) {
      *why = "it has no 256-colour palette at its end";
      return false;
    }
    // The 1 skips the mark; colour 255 ends on the file's last byte.
    for (size_t i = 0; i < 256; ++i)
      colours->push_back(colour_at(bytes, start + 1 + i * 3));
    return true;
  }
  // One plane was dealt with above, so three planes, for example, report 24 bits per pixel.
  if (header.bits_per_pixel == 8) {
    *why = "its colours are in its pixels (" +
           std::to_string(header.planes * 8) + " bits per pixel)";
    return false;
  }
  // Programs that set no palette fill the header with one colour, often
  // only the entries that a file of their depth can use (the rest of a
  // 1-bit file's header may hold anything): such a header says nothing.
  int depth = header.bits_per_pixel * header.planes;
  // Depth 1 compares 2 colours, depth 3 compares 8; the cap also keeps the shift small.
  size_t used = depth >= 4 ? kHeaderColours : size_t(1) << depth;
  bool one_colour = true;
  // All the header's colours are handed over, though only the first `used` are compared. This
  // needs a whole header in `bytes`, as parse_pcx_header checks.
  for (size_t i = 0; i < kHeaderColours; ++i) {
    RgbColour c = colour_at(bytes, pcx::kHeaderPaletteAt + i * 3);
    RgbColour first = colour_at(bytes, pcx::kHeaderPaletteAt);
    if (i < used)
      one_colour =
          one_colour && c.r == first.r && c.g == first.g && c.b == first.b;
    colours->push_back(c);
  }
  // Emptied again, so that `colours` holds nothing whenever the answer is false.
  if (one_colour) {
    colours->clear();
    *why = "the " + std::to_string(used) +
           " colours its header gives its pixel values are all one colour";
    return false;
  }
  return true;
}
