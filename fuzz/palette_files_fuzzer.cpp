// The readers of palette files (`pcsim palette load`), from arbitrary
// bytes: PCX files (the 256 colours at the end, the header's 16), PPM
// (plain and raw) and GIMP palettes, told apart by their first bytes.
//
// Beyond the sanitizers: a refusal always says why; a palette read has 1
// to 256 colours, and a PCX file's palette is the colours at the place its
// packing keeps them; the colours, written as a raw PPM, read back the same.
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/pcsim/formats/palette_file.h"
#include "tools/pcsim/formats/pcx_file.h"

namespace {

std::string as_ppm(const std::vector<RgbColour>& colours) {
  std::string ppm = "P6\n" + std::to_string(colours.size()) + " 1\n255\n";
  for (const RgbColour& c : colours) {
    ppm += char(c.r);
    ppm += char(c.g);
    ppm += char(c.b);
  }
  return ppm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const std::string bytes = input.rest();
  std::vector<RgbColour> colours;
  std::string error;
  if (!parse_palette_file(bytes, &colours, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused palette file says why");
    return 0;
  }
  FUZZ_CHECK(!colours.empty() && colours.size() <= kPaletteFileColours,
             "a palette holds 1 to 256 colours");
  PcxHeader header;
  if (looks_like_pcx(bytes) && parse_pcx_header(bytes, &header, &error)) {
    size_t at = colours.size() == 256 ? bytes.size() - 768 : 16;
    FUZZ_CHECK(colours.size() == 256 || colours.size() == 16,
               "a PCX palette is the header's 16 or the end's 256");
    for (size_t i = 0; i < colours.size(); ++i)
      FUZZ_CHECK(uint8_t(bytes[at + 3 * i]) == colours[i].r &&
                     uint8_t(bytes[at + 3 * i + 1]) == colours[i].g &&
                     uint8_t(bytes[at + 3 * i + 2]) == colours[i].b,
                 "a PCX palette is the file's own colours");
  }
  std::vector<RgbColour> again;
  FUZZ_CHECK(parse_palette_file(as_ppm(colours), &again, &error),
             "colours written as a PPM read again");
  FUZZ_CHECK(again.size() == colours.size(),
             "a PPM of the colours holds them all");
  for (size_t i = 0; i < colours.size(); ++i)
    FUZZ_CHECK(again[i].r == colours[i].r && again[i].g == colours[i].g &&
                   again[i].b == colours[i].b,
               "colours survive a PPM");
  return 0;
}
