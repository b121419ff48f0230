// The copy a refusal of pcsim view suggests. The picture's pixel values
// are read from the file (an index, or a true colour), and each copy is
// tried in turn: whether a mode of its packing holds the picture
// (picture_mode.h), and whether its file stays within the viewer's limit
// however the encoder numbers the colours, since every run is counted as
// two bytes and a run can break only where the pixels of a byte differ.
#include "tools/pcsim/commands/copy_suggestion.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "programs/viewer/pcx_layout.h"
#include "tools/pcsim/commands/picture_mode.h"
#include "tools/pcsim/companion_programs.h"
#include "tools/pcsim/formats/pcx_codec.h"

namespace {

// How each copy is made, FILE standing for the refused file; netpbm's
// ppmtopcx writes two colours as 1 bit, and up to 16 in one to four planes.
constexpr char kOneBitCopy[] = "| ppmtopcx >mono.pcx";
constexpr char kPlanarCopy[] = "| ppmtopcx >planes.pcx";
constexpr char kEightBitCopy[] = "| ppmtopcx -8bit >copy.pcx";
constexpr char kQuantisedCopy[] = "| pnmquant 256 | ppmtopcx -8bit >copy.pcx";
// 300 x 180 pixels of fewer than 0C0h colours take one byte each at most,
// 54,897 bytes with header and palette: a copy that always fits.
constexpr char kSmallerCopy[] =
    "| pamscale -xyfit 300 180 | pnmquant 192 | ppmtopcx -8bit >small.pcx";

std::string replace_all(std::string text, const std::string& from,
                        const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// `text` as one word of a shell command, quoted when it needs to be.
std::string shell_word(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text)
    plain = plain &&
            (isalnum(static_cast<unsigned char>(c)) || strchr("._/+-,:=@%", c));
  return plain ? text : "'" + replace_all(text, "'", "'\\''") + "'";
}

// This pcsim by its path, so that a command naming it runs as it is given
// wherever pcsim is, on the search path or not.
std::string own_path() {
  std::string path = pcsim::companion_path("pcsim");
  return path.empty() ? "pcsim" : path;
}

// The picture's pixel values, row by row: the bits of each plane put
// together, or for 24-bit colour the three bytes.
struct Pixels {
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> rows;
  size_t distinct = 0;  // counted up to 257
};

Pixels pixels_of(const PcxImage& decoded) {
  const PcxHeader& h = decoded.header;
  Pixels p;
  p.width = h.xmax - h.xmin + 1;
  p.height = h.ymax - h.ymin + 1;
  if (p.width <= 0 || p.height <= 0 || h.bits_per_pixel <= 0) return p;
  std::set<uint32_t> seen;
  const int bits = h.bits_per_pixel;
  for (const std::string& row : decoded.rows) {
    std::vector<uint32_t> values(size_t(p.width), 0);
    for (int x = 0; x < p.width; ++x)
      for (int plane = 0; plane < h.planes; ++plane) {
        size_t bit = size_t(x) * bits;
        size_t at = size_t(plane) * h.bytes_per_line + bit / 8;
        uint32_t byte = at < row.size() ? uint8_t(row[at]) : 0;
        uint32_t value = byte >> (8 - bits - bit % 8) & ((1u << bits) - 1);
        values[size_t(x)] |= value << (plane * bits);
      }
    for (uint32_t v : values)
      if (seen.size() <= 256) seen.insert(v);
    p.rows.push_back(std::move(values));
  }
  p.distinct = seen.size();
  return p;
}

// The most a file of `bits` per pixel in `planes` planes of the picture
// takes: every run two bytes, a run of equal bytes breaking at most where
// the pixels one byte holds differ from the byte's before, or at the
// longest run; each plane's row padded to an even length.
size_t largest_size(const Pixels& p, int bits, int planes, size_t tail) {
  const size_t per_byte = size_t(8 / bits);
  const size_t line = (size_t(p.width) * bits + 7) / 8;
  size_t runs = 0;
  for (const std::vector<uint32_t>& row : p.rows) {
    size_t row_runs = 0, length = 0;
    for (size_t b = 0; b < line; ++b) {
      bool same = b > 0 && length < pcx::kLongestRun;
      for (size_t i = 0; same && i < per_byte; ++i) {
        size_t x = b * per_byte + i;
        uint32_t now = x < row.size() ? row[x] : 0;
        uint32_t before = x - per_byte < row.size() ? row[x - per_byte] : 0;
        same = now == before;
      }
      if (same) {
        ++length;
      } else {
        ++row_runs;
        length = 1;
      }
    }
    runs += (row_runs + line % 2) * size_t(planes);
  }
  return pcx::kHeaderSize + 2 * runs + tail;
}

// Whether netpbm's decoder reads the file's packing: 1, 2 or 4 bits in
// one plane, 1 bit in up to four, 8 bits in one (indexed), three or four
// (true colour).
bool netpbm_reads_packing(const PcxHeader& h) {
  int bits = h.bits_per_pixel, planes = h.planes;
  return (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
         (bits == 1 && planes >= 2 && planes <= 4) ||
         (bits == 8 && (planes == 3 || planes == 4));
}

// Whether a mode of this packing holds the picture.
bool a_mode_holds(const PcxHeader& file, int bits, int planes) {
  PcxHeader copy = file;
  copy.bits_per_pixel = bits;
  copy.planes = planes;
  uint8_t mode = 0;
  return choose_picture_mode(copy, &mode) == PictureFit::kFits;
}

}  // namespace

CopySuggestion copy_suggestion(const std::string& file,
                               const std::string& bytes,
                               const PcxHeader& header, size_t largest_file) {
  if (!netpbm_reads_packing(header)) return {};
  PcxImage decoded = decode_pcx(bytes, header);
  bool netpbm_reads = header.bits_per_pixel != 8 || header.planes != 1 ||
                      !decoded.end_palette.empty();
  // ImageMagick takes the last 768 bytes as the palette, mark or none, but
  // reads no file that has no room for them after its data.
  bool magick_reads =
      bytes.size() - decoded.data_end >= size_t(pcx::kEndPaletteSize);
  std::string source = netpbm_reads ? "pcxtoppm " + shell_word(file) + " "
                       : magick_reads
                           ? "convert " + shell_word(file) + " ppm:- "
                           : shell_word(own_path()) + " recode " +
                                 shell_word(file) + " - | pcxtoppm ";
  Pixels p = pixels_of(decoded);
  auto fits = [&](int bits, int planes, size_t tail) {
    return !p.rows.empty() && a_mode_holds(header, bits, planes) &&
           largest_size(p, bits, planes, tail) <= largest_file;
  };
  int planes_needed = p.distinct <= 4 ? 2 : p.distinct <= 8 ? 3 : 4;
  if (p.distinct <= 2 && fits(1, 1, 0))
    return {"a 1-bit copy", source + kOneBitCopy};
  if (p.distinct <= 256 && fits(8, 1, pcx::kEndPaletteSize))
    return {"a lossless 8-bit copy", source + kEightBitCopy};
  if (p.distinct <= 16 && fits(1, planes_needed, 0))
    return {"a 16-colour copy", source + kPlanarCopy};
  if (fits(8, 1, pcx::kEndPaletteSize))
    return {"a 256-colour copy", source + kQuantisedCopy};
  return {"a smaller copy", source + kSmallerCopy};
}
