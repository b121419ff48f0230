// Makes the project's sample pictures: a view of the Mandelbrot set as a
// 320 x 200 PCX file for mode 4 (2 bits per pixel, the bands in the three
// colours of the mode's palette) and one for mode 19 (8 bits per pixel, the
// bands in the hues of the mode's default palette, with that palette
// appended as usual). Usage: make_sample DIRECTORY
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kMaxIterations = 96;
constexpr size_t kViewerLimit = 55815;

// Escape iterations of each pixel; kMaxIterations inside the set.
std::vector<int> iterations() {
  std::vector<int> counts(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double cr = -2.2 + 3.2 * x / kWidth;
      const double ci = -1.2 + 2.4 * y / kHeight;
      double zr = 0, zi = 0;
      int n = 0;
      while (n < kMaxIterations && zr * zr + zi * zi < 4) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
        ++n;
      }
      counts[y * kWidth + x] = n;
    }
  }
  return counts;
}

void put_word(std::vector<uint8_t>& file, size_t at, int value) {
  file[at] = value & 0xFF;
  file[at + 1] = (value >> 8) & 0xFF;
}

std::vector<uint8_t> header(int bits, int bytes_per_line) {
  std::vector<uint8_t> file(128, 0);
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = bits;
  put_word(file, 8, kWidth - 1);
  put_word(file, 10, kHeight - 1);
  put_word(file, 12, 72);
  put_word(file, 14, 72);
  file[65] = 1;
  put_word(file, 66, bytes_per_line);
  file[68] = 1;
  return file;
}

void encode_row(std::vector<uint8_t>& file, const std::vector<uint8_t>& row) {
  for (size_t i = 0; i < row.size();) {
    size_t run = 1;
    while (i + run < row.size() && run < 63 && row[i + run] == row[i]) ++run;
    if (run > 1 || row[i] >= 0xC0) file.push_back(0xC0 | run);
    file.push_back(row[i]);
    i += run;
  }
}

std::vector<uint8_t> four_colour(const std::vector<int>& counts) {
  std::vector<uint8_t> file = header(2, kWidth / 4);
  // The 16-colour header palette: black, cyan, magenta, white.
  const uint8_t palette[4][3] = {{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {255, 255, 255}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) file[16 + 3 * i + c] = palette[i][c];
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row(kWidth / 4, 0);
    for (int x = 0; x < kWidth; ++x) {
      const int n = counts[y * kWidth + x];
      const int value = n >= kMaxIterations ? 0 : 1 + (n / 2) % 3;
      row[x / 4] |= value << (6 - 2 * (x % 4));
    }
    encode_row(file, row);
  }
  return file;
}

// The mode's default palette in its first hue ring (indexes 32 to 55):
// 24 full-strength hues from blue through magenta, red, yellow, green and
// cyan back towards blue, four steps between neighbours; black elsewhere.
void append_palette(std::vector<uint8_t>& file) {
  file.push_back(12);
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3] = {0, 0, 0};
    if (i >= 32 && i < 56) {
      const int segment = (i - 32) / 4, step = (i - 32) % 4;
      const int rising = step * 255 / 4, falling = 255 - rising;
      // Per segment: the channel that stays full and the one that moves.
      const int full[6] = {2, 0, 0, 1, 1, 2};
      const int moving[6] = {0, 2, 1, 0, 2, 1};
      const bool rises[6] = {true, false, true, false, true, false};
      rgb[full[segment]] = 255;
      rgb[moving[segment]] = rises[segment] ? rising : falling;
    }
    file.insert(file.end(), rgb, rgb + 3);
  }
}

std::vector<uint8_t> many_colour(const std::vector<int>& counts) {
  std::vector<uint8_t> file = header(8, kWidth);
  for (int y = 0; y < kHeight; ++y) {
    std::vector<uint8_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x) {
      const int n = counts[y * kWidth + x];
      row[x] = n >= kMaxIterations ? 0 : 32 + (n * 2) % 24;
    }
    encode_row(file, row);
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
  const std::vector<int> counts = iterations();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } pictures[] = {{"MANDEL4.PCX", four_colour(counts)},
                  {"MANDEL19.PCX", many_colour(counts)}};
  for (const auto& p : pictures) {
    const std::string path = std::string(argv[1]) + "/" + p.name;
    if (p.bytes.size() > kViewerLimit) {
      fprintf(stderr, "make_sample: %s would be %zu bytes, more than the viewer reads\n",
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
