// The row-reuse limit of the heaviest print: a stand-alone loop that
// writes the same bytes as `grafdump WINDOW=0,0,0,0 ASPECT=1,1,1024,1024`
// of a 640 x 480 mode-18 screen, with nothing else in the way. It keeps the
// screen as four bit planes, builds each distinct printer row once (a byte
// of each plane gives 8 dots, combined bitwise; a column's 1,024 copies
// fill whole bytes), and writes the row again for its 1,024 copies,
// through a 64-KB buffer.
//
//   row_reuse_limit SCREEN.PGM OUT.PRN
//
// SCREEN.PGM holds the colour numbers (0..15) of the 640 x 480 screen, as
// `pcsim pixels` writes them.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRowBytes = kWidth / 8;
constexpr int kCopies = 1024;
constexpr int kRowLimit = 369;  // whole bytes after which a row closes

uint8_t planes[4][kHeight][kRowBytes];
uint8_t out[1 << 16];
size_t filled = 0;
int out_fd = -1;

bool flush() {
  for (size_t done = 0; done < filled;) {
    ssize_t n = write(out_fd, out + done, filled - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  filled = 0;
  return true;
}

bool put(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    size_t n = std::min(count, sizeof out - filled);
    memcpy(out + filled, bytes, n);
    filled += n;
    bytes += n;
    count -= n;
    if (filled == sizeof out && !flush()) return false;
  }
  return true;
}

bool read_screen(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  int width = 0, height = 0, top = 0;
  bool ok = fscanf(f, "P5 %d %d %d", &width, &height, &top) == 3 &&
            width == kWidth && height == kHeight && top < 256 &&
            fgetc(f) != EOF;
  static uint8_t pixels[kHeight][kWidth];
  ok = ok && fread(pixels, 1, sizeof pixels, f) == sizeof pixels;
  fclose(f);
  for (int y = 0; ok && y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int p = 0; p < 4; ++p)
        if (pixels[y][x] >> p & 1)
          planes[p][y][x / 8] |= uint8_t(0x80 >> (x % 8));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !read_screen(argv[1])) {
    fprintf(stderr,
            "usage: row_reuse_limit SCREEN.PGM OUT.PRN (640 x 480 PGM)\n");
    return 2;
  }
  out_fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out_fd < 0) {
    perror(argv[2]);
    return 1;
  }
  uint8_t row[8 + kRowLimit + kCopies / 8];
  for (int y = 0; y < kHeight; ++y) {
    // Colour selection 0: a dot wherever any plane is set.
    uint8_t dots[kRowBytes];
    for (int i = 0; i < kRowBytes; ++i)
      dots[i] =
          planes[0][y][i] | planes[1][y][i] | planes[2][y][i] | planes[3][y][i];
    uint8_t* data = row + 8;
    size_t whole = 0;
    for (int column = 0; column < kWidth && whole < kRowLimit; ++column) {
      uint8_t fill = dots[column / 8] >> (7 - column % 8) & 1 ? 0xFF : 0;
      memset(data + whole, fill, kCopies / 8);
      whole += kCopies / 8;
    }
    data[whole] = 0;  // the byte in hand, sent though empty
    size_t count = whole + 1;
    int head = snprintf(reinterpret_cast<char*>(row), 8, "\x1b*b%zuW", count);
    memmove(row + 8 - head, row, size_t(head));
    for (int copy = 0; copy < kCopies; ++copy)
      if (!put(row + 8 - head, size_t(head) + count)) return 1;
  }
  return flush() && close(out_fd) == 0 ? 0 : 1;
}
