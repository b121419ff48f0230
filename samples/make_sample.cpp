// Makes the project's sample pictures: a sunset over the sea, 320 x 200,
// as SUNSET.PCX for mode 4 (2 bits per pixel; the sky dithered between the
// mode's cyan and magenta, a white sun, black hills and sea) and as
// SUNSET19.PCX for mode 19 (8 bits per pixel in the colours of the mode's
// default palette, which is appended to the file as usual).
// Usage: make_sample DIRECTORY
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "programs/viewer/viewer_limits.h"
#include "tests/support/pcx_writer.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kHorizon = 124;
constexpr size_t kViewerLimit = viewpict::image_buffer_size;

enum class Part { kSky, kSun, kHill, kSea, kWave, kGlitter };

struct Pixel {
  Part part;
  double shade;  // sky: 0 at the top to 1 at the horizon; sun: 0 to 1 down
};

// The scene at one pixel.
Pixel scene(int x, int y) {
  const double sun_x = 160, sun_y = 104, sun_r = 44;
  // Hills on both sides that slope down to the water before the sun.
  double rise = 0;
  if (x < 96) rise = (96 - x) * (0.55 + 0.12 * sin(x / 6.0));
  if (x > 228) rise = (x - 228) * (0.5 + 0.1 * sin(x / 5.0));
  const bool in_hill = y > kHorizon - rise;
  if (y < kHorizon) {
    const double dx = x - sun_x, dy = y - sun_y;
    if (in_hill) return {Part::kHill, 0};
    if (dx * dx + dy * dy <= sun_r * sun_r) {
      // Gaps across the lower half of the sun, wider towards the horizon.
      const double down = (y - (sun_y - sun_r)) / (kHorizon - (sun_y - sun_r));
      if (down > 0.5 && fmod(y, 8.0) < (down - 0.5) * 12)
        return {Part::kSky, 1.0 * y / kHorizon};
      return {Part::kSun, down};
    }
    return {Part::kSky, 1.0 * y / kHorizon};
  }
  const double depth = 1.0 * (y - kHorizon) / (kHeight - kHorizon);
  // The sun's path on the water: short dashes, wider towards the viewer.
  const double half = 12 + 40 * depth;
  const double ripple = sin(x / (3 + 6 * depth) + y * 1.7);
  if (fabs(x - sun_x) < half * (0.6 + 0.4 * sin(y * 0.9)) && ripple > 0.2)
    return {Part::kGlitter, depth};
  if (sin(x / 9.0 + y * y / 40.0) > 0.93 - 0.1 * depth)
    return {Part::kWave, depth};
  return {Part::kSea, depth};
}

// Ordered dithering: whether shade `t` (0 to 1) lights the pixel.
bool dither(double t, int x, int y) {
  static const int bayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return t * 16 > bayer[y % 4][x % 4] + 0.5;
}

uint8_t four_colour_value(const Pixel& p, int x, int y) {
  switch (p.part) {
    case Part::kSky: return dither(p.shade * 1.1 - 0.05, x, y) ? 2 : 1;
    case Part::kSun: return 3;
    case Part::kHill: return 0;
    case Part::kSea: return 0;
    case Part::kWave: return 1;
    case Part::kGlitter: return p.shade < 0.3 ? 3 : 2;
  }
  return 0;
}

// Mode 19's default palette: 16 standard colours, 16 greys, then hue
// rings; from index 32 the first ring runs blue (32), magenta (36), red
// (40), yellow (44), green (48), cyan (52).
uint8_t many_colour_value(const Pixel& p) {
  switch (p.part) {
    case Part::kSky: return 32 + static_cast<int>(p.shade * 10.99);
    case Part::kSun:
      return p.shade < 0.5 ? 14 : 44 - static_cast<int>((p.shade - 0.5) * 6);
    case Part::kHill: return 0;
    case Part::kSea: return p.shade < 0.5 ? 1 : 17;
    case Part::kWave: return 9;
    case Part::kGlitter: return p.shade < 0.4 ? 14 : 42;
  }
  return 0;
}

std::vector<uint8_t> header(int bits, int bytes_per_line) {
  PcxFields h;
  h.x_max = kWidth - 1;
  h.y_max = kHeight - 1;
  h.bytes_per_line = uint16_t(bytes_per_line);
  h.bits_per_pixel = uint8_t(bits);
  return pcx_header(h);
}

uint8_t eight_bits(int six_bit_level) {
  return (six_bit_level * 255 + 31) / 63;
}

std::vector<uint8_t> four_colour() {
  std::vector<uint8_t> file = header(2, kWidth / 4);
  // The header palette: the mode's black, cyan, magenta and white.
  const uint8_t palette[4][3] = {{0x00, 0x00, 0x00},
                                 {0x55, 0xFF, 0xFF},
                                 {0xFF, 0x55, 0xFF},
                                 {0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) file[16 + 3 * i + c] = palette[i][c];
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row(kWidth / 4, 0);
    for (int x = 0; x < kWidth; ++x)
      row[x / 4] |= four_colour_value(scene(x, y), x, y) << (6 - 2 * (x % 4));
    pcx_encode_row(file, row.data(), row.size());
  }
  return file;
}

// The colours of mode 19's default palette that the picture uses, black
// for the others.
void append_palette(std::vector<uint8_t>& file) {
  static const uint8_t standard[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00},
      {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
      {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55},
      {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF}};
  static const int greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                28, 32, 36, 40, 45, 50, 56, 63};
  file.push_back(12);
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3] = {0, 0, 0};
    if (i < 16) {
      for (int c = 0; c < 3; ++c) rgb[c] = standard[i][c];
    } else if (i < 32) {
      rgb[0] = rgb[1] = rgb[2] = eight_bits(greys[i - 16]);
    } else if (i < 56) {
      // Six sides of four steps; per side the channel that stays full and
      // the one that rises (or falls) with the step, through the BIOS
      // table's levels.
      const int side = (i - 32) / 4, step = (i - 32) % 4;
      static const int full[6] = {2, 0, 0, 1, 1, 2};
      static const int moving[6] = {0, 2, 1, 0, 2, 1};
      static const bool rises[6] = {true, false, true, false, true, false};
      static const int levels[5] = {0, 16, 31, 47, 63};
      rgb[full[side]] = eight_bits(63);
      rgb[moving[side]] = eight_bits(levels[rises[side] ? step : 4 - step]);
    }
    file.insert(file.end(), rgb, rgb + 3);
  }
}

std::vector<uint8_t> many_colour() {
  std::vector<uint8_t> file = header(8, kWidth);
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x) row[x] = many_colour_value(scene(x, y));
    pcx_encode_row(file, row.data(), row.size());
  }
  append_palette(file);
  return file;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_sample DIRECTORY\n");
    return 2;
  }
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } pictures[] = {{"SUNSET.PCX", four_colour()},
                  {"SUNSET19.PCX", many_colour()}};
  for (const auto& p : pictures) {
    const std::string path = std::string(argv[1]) + "/" + p.name;
    if (p.bytes.size() > kViewerLimit) {
      fprintf(
          stderr,
          "make_sample: %s would be %zu bytes, more than the viewer reads\n",
          p.name, p.bytes.size());
      return 1;
    }
    if (!write(path, p.bytes)) {
      fprintf(stderr, "make_sample: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
