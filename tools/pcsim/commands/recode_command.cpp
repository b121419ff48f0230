// The recode command. The file is decoded as view decodes it and coded
// again with pcx_codec's encoder, each row on its own in the longest runs,
// which a file coded a byte a run shrinks to a fraction of. The pixels,
// the header and the palette stay (a file that ends early completed as
// view shows it); an 8-bit file without a palette at its
// end, which view shows in mode 19's default colours and netpbm and
// ImageMagick do not read, gets those colours as its end palette, so that
// it looks the same and other programs read it.
#include "tools/pcsim/commands/recode_command.h"

#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <string>

#include "platform/host/hardware/palette_registers.h"
#include "platform/host/storage/whole_file.h"
#include "platform/host/video/palette.h"
#include "programs/viewer/pcx_layout.h"
#include "tools/pcsim/formats/host_file.h"
#include "tools/pcsim/formats/pcx_codec.h"
#include "tools/pcsim/formats/pcx_file.h"

namespace pcsim {
namespace {

// The most bytes of rows a file recoded may hold: as many as its runs of
// 63 bytes in two could make.
constexpr size_t kLargestPicture = kPcxLargestRead / 2 * pcx::kLongestRun;
// The one mode of 8 bits a pixel, whose defaults a file without its own
// palette is shown in.
constexpr uint8_t kEightBitMode = 19;

// Mode 19's default DAC as a PCX end palette: its mark and 8-bit colours.
std::string default_end_palette() {
  const PaletteState defaults = default_palette(kEightBitMode);
  std::string palette(1, char(pcx::kEndPaletteMark));
  for (int i = 0; i < kDacEntries; ++i)
    for (int c = 0; c < 3; ++c)
      palette += char(dac_to_8bit(defaults.dac[i][c]));
  return palette;
}

}  // namespace

int run_recode(const Command& c, const Args& a) {
  if (a.size() != 2)
    return usage_error(c, "a PCX file and an OUT.pcx (or -) expected");
  std::string bytes, error;
  FileRead read =
      read_whole_file(a[0], &bytes, &error, FileKinds::kAny, kPcxLargestRead);
  if (read == FileRead::kMissing) return failure(c, "no file " + a[0]);
  if (read != FileRead::kRead) return failure(c, "cannot read " + error);
  PcxHeader header;
  if (!parse_pcx_header(bytes, &header, &error))
    return failure(c, a[0] + ": " + error);
  if (!pcx_planes_apart(header, &error)) return failure(c, a[0] + ": " + error);
  PcxImage image = decode_pcx(bytes, header);
  if (!image.complete) {
    // What the data does not reach is value 0, as on view's screen, which
    // the mode set cleared.
    const size_t row_size = size_t(header.planes) * header.bytes_per_line;
    const size_t rows = pcx_rows_named(header);
    if (row_size * rows > kLargestPicture)
      return failure(c, a[0] +
                            " ends early, and its header names more rows "
                            "than a file of its length could hold");
    if (!image.rows.empty()) image.rows.back().resize(row_size, '\0');
    image.rows.resize(rows, std::string(row_size, '\0'));
    image.complete = true;
    fprintf(stderr,
            "pcsim recode: note: %s ends early; its rows are completed with "
            "value 0, as view shows it\n",
            a[0].c_str());
  }
  if (header.bits_per_pixel == 8 && header.planes == 1 &&
      image.end_palette.empty())
    image.end_palette = default_end_palette();
  HostFile out;
  if (!out.open_write(a[1], &error)) return failure(c, error);
  out.write(encode_pcx(image));
  if (!out.close(&error)) return failure(c, error);
  return kSuccess;
}

}  // namespace pcsim
