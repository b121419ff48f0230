// PCX files written by netpbm's encoder (with its usual header and, for 8
// bits, the palette appended after the data) show on the virtual screen
// exactly as netpbm's own decoder reads them: each screen value, looked up
// in the file's palette, is the colour the decoder gives that pixel. Also
// the project's sample pictures.
#include <stdint.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/netpbm_image.h"
#include "tests/support/run_program.h"

namespace {

constexpr const char* kEncoder = "/usr/bin/ppmtopcx";
constexpr const char* kDecoder = "/usr/bin/pcxtoppm";

std::string make_ppm(const RgbImage& image) {
  return "P6\n" + std::to_string(image.width) + " " +
         std::to_string(image.height) + "\n255\n" +
         std::string(image.bytes.begin(), image.bytes.end());
}

// A picture of bands and checks in `colours` colours of its own.
RgbImage test_picture(int width, int height, int colours) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int c = (x / 12 + y / 6 + (x / 16) * (y / 16) % 3) % colours;
      image.bytes.push_back(c * 255 / (colours - 1));
      image.bytes.push_back((c * 97) % 256);
      image.bytes.push_back(255 - (c * 53) % 256);
    }
  }
  return image;
}

// The file's palette: the 256 colours after the data for 8 bits per
// pixel, else the header's 16.
std::vector<uint8_t> palette_of(const std::string& pcx) {
  if (uint8_t(pcx[3]) == 8)
    return std::vector<uint8_t>(pcx.end() - 768, pcx.end());
  return std::vector<uint8_t>(pcx.begin() + 16, pcx.begin() + 64);
}

int word_at(const std::string& pcx, int at) {
  return uint8_t(pcx[at]) | uint8_t(pcx[at + 1]) << 8;
}

// Shows `pcx` in `mode` and compares the screen with the decoder's view.
void expect_as_decoded(const std::string& pcx, int mode) {
  TestMachine m;
  m.pcsim({"mode", std::to_string(mode)});
  write_file(m.work_dir.path + "/ENCODED.PCX", pcx);
  const RunResult run = m.run({"viewpict", "encoded"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const RunResult decoded =
      run_program({kDecoder, m.work_dir.path + "/ENCODED.PCX"});
  RgbImage reference;
  ASSERT_TRUE(parse_ppm(decoded.out, &reference)) << decoded.err;
  const std::vector<uint8_t> palette = palette_of(pcx);
  int width = 0, height = 0;
  const std::vector<uint8_t> screen = m.pixels(&width, &height);
  const int left = word_at(pcx, 4), top = word_at(pcx, 6);
  ASSERT_LE(left + reference.width, width);
  ASSERT_LE(top + reference.height, height);
  int wrong = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const uint8_t value = screen[(top + y) * width + left + x];
      ASSERT_LT(value * 3 + 2, int(palette.size()));
      for (int c = 0; c < 3; ++c) {
        if (palette[value * 3 + c] !=
                reference.bytes[(size_t(y) * reference.width + x) * 3 + c] &&
            wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " has value "
                        << int(value);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(EncodersTest, NetpbmFilesShowAsNetpbmReadsThem) {
  if (access(kEncoder, X_OK) != 0 || access(kDecoder, X_OK) != 0)
    GTEST_SKIP() << "netpbm is not installed";
  const struct {
    int mode, width, height, colours;
    std::vector<std::string> options;
    // clang-format off
  } cases[] = {
      {.mode = 4, .width = 320, .height = 200, .colours = 4,
       .options = {"-packed"}},
      {.mode = 10, .width = 640, .height = 200, .colours = 4,
       .options = {"-packed"}},
      {.mode = 9, .width = 300, .height = 180, .colours = 16,
       .options = {"-packed", "-xpos", "8", "-ypos", "10"}},
      {.mode = 14, .width = 640, .height = 200, .colours = 16,
       .options = {"-packed"}},
      {.mode = 6, .width = 640, .height = 200, .colours = 2,
       .options = {}},
      {.mode = 17, .width = 640, .height = 480, .colours = 2,
       .options = {}},
      {.mode = 19, .width = 320, .height = 200, .colours = 200,
       .options = {"-8bit"}},
      {.mode = 19, .width = 200, .height = 120, .colours = 40,
       .options = {"-8bit", "-xpos", "17", "-ypos", "33"}},
  };
  // clang-format on
  TempDir scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    write_file(scratch.path + "/in.ppm",
               make_ppm(test_picture(c.width, c.height, c.colours)));
    std::vector<std::string> command = {kEncoder};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back(scratch.path + "/in.ppm");
    const RunResult encoded = run_program(command);
    ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
    ASSERT_EQ(uint8_t(encoded.out[65]), 1) << "one plane";
    expect_as_decoded(encoded.out, c.mode);
  }
}

TEST(EncodersTest, SamplePictures) {
  if (access(kDecoder, X_OK) != 0) GTEST_SKIP() << "netpbm is not installed";
  const struct {
    const char* name;
    int mode;
  } samples[] = {{"SUNSET.PCX", 4}, {"SUNSET19.PCX", 19}};
  for (const auto& s : samples) {
    SCOPED_TRACE(s.name);
    expect_as_decoded(read_file(std::string(SOURCE_DIR) + "/samples/" + s.name),
                      s.mode);
  }
}

}  // namespace
