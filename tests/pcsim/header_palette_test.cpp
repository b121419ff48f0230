// The 16 colours in a PCX header as the other readers take them: a header
// whose colours for the values a file's depth can use are all one colour
// is no palette. 1-bit files of four writers (netpbm, Pillow, ImageMagick,
// Ghostscript) through the real binaries: `pcsim view` shows each as
// pcxtoppm does, and `pcsim palette load` takes the header's colours only
// where they say something.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/netpbm_image.h"
#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kWidth = 64, kHeight = 32;

RunResult shell(const TestMachine& m, const std::string& script) {
  return run_program({"/bin/bash", "-o", "pipefail", "-c", script}, "",
                     {"PCSIM_MACHINE=" + m.machine_dir.path}, m.work_dir.path);
}

// A white picture with a black square at its top left, as a PBM.
std::string square_pbm() {
  std::string pbm =
      "P4\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
  for (int y = 0; y < kHeight; ++y)
    for (int byte = 0; byte < kWidth / 8; ++byte)
      pbm += char(y < 16 && byte < 2 ? 0xFF : 0x00);
  return pbm;
}

TEST(HeaderPalette, OneBitFilesShowAsPcxtoppmShowsThem) {
  const struct {
    const char* writer;
    std::string script;  // writes w.pcx from square.pbm
    bool carries_palette;
  } cases[] = {
      {"netpbm", "ppmtopcx < square.pbm > w.pcx", true},
      // Entries 0 to 7 black, 8 to 15 white: no palette for a 1-bit file.
      {"Pillow",
       "/usr/bin/python3 -c \"from PIL import Image; "
       "Image.open('square.pbm').convert('1').save('w.pcx')\"",
       false},
      {"ImageMagick", "convert square.pbm gif:- | convert gif:- w.pcx", true},
      {"Ghostscript",
       "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pcxmono -g64x32 "
       "-sOutputFile=w.pcx "
       "-c '0 16 16 16 rectfill showpage'",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    TestMachine m;
    write_file(m.work_dir.path + "/square.pbm", square_pbm());
    RunResult made = shell(m, c.script);
    if (made.exit_code != 0) {
      ADD_FAILURE() << "cannot write the file: " << made.err;
      continue;
    }
    std::string file = read_file(m.work_dir.path + "/w.pcx");
    ASSERT_GT(file.size(), 128u);
    ASSERT_TRUE(file[3] == 1 && file[65] == 1) << "1 bit in 1 plane";

    RunResult view = m.pcsim({"view", "w.pcx", "w.png"});
    ASSERT_EQ(shell(m, "pcxtoppm w.pcx > w.ppm").exit_code, 0);
    PngPicture shown;
    RgbImage expected;
    ASSERT_TRUE(read_png(m.work_dir.path + "/w.png", &shown));
    ASSERT_TRUE(parse_ppm(read_file(m.work_dir.path + "/w.ppm"), &expected));
    ASSERT_EQ(expected.width, kWidth);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int channel = 0; channel < 3; ++channel)
          differing += shown.at(x, y, channel % shown.channels) !=
                       expected.bytes[(size_t(y) * kWidth + x) * 3 + channel];
    EXPECT_EQ(differing, 0);

    RunResult load = m.run({"pcsim", "palette", "load", "w.pcx"});
    EXPECT_EQ(load.exit_code, c.carries_palette ? 0 : 1) << load.err;
    if (!c.carries_palette) {
      EXPECT_EQ(load.err,
                "pcsim palette: w.pcx: a PCX file without a palette: the 2 "
                "colours its "
                "header gives its pixel values are all one colour\n");
    }
  }
}

}  // namespace
