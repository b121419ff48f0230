// PNG output through libpng's simple row interface.
#include "tools/pcsim/formats/png_file.h"

#include <png.h>

#include <csetjmp>

namespace {

// libpng's own handlers print to standard error; the caller says what went
// wrong in its one line instead.
[[noreturn]] void png_failed(png_structp png, png_const_charp) {
  // Jumps back to the setjmp in write_png. libpng requires an error handler not to return.
  png_longjmp(png, 1);
}
void png_warned(png_structp, png_const_charp) {}

// Writes the rows of `data`, `row_bytes` apart; with a `palette` (RGB, 3
// bytes a colour) an indexed picture of one byte a pixel, packed into
// `bit_depth` bits.
bool write_png(HostFile& out, int width, int height, int bit_depth,
               int color_type, const uint8_t* data, size_t row_bytes,
               bool invert, std::string* error,
               const std::vector<uint8_t>* palette = nullptr) {
  if (width <= 0 || height <= 0) {
    *error = out.name() + ": empty picture";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                            png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "cannot write " + out.name() + " as a PNG";
    return false;
  }
  png_init_io(png, out.stream());
  png_set_IHDR(png, info, width, height, bit_depth, color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A screen is flat colours of a small palette, which rows taken as they
  // are pack as tightly as any filter makes them: libpng's choice of a
  // filter a row tries all five, and was two thirds of a screenshot.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (palette) {
    std::vector<png_color> colours(palette->size() / 3);
    for (size_t i = 0; i < colours.size(); ++i)
      colours[i] = {(*palette)[3 * i], (*palette)[3 * i + 1],
                    (*palette)[3 * i + 2]};
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
  }
  png_write_info(png, info);
  if (palette) png_set_packing(png);
  if (invert) png_set_invert_mono(png);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<uint8_t*>(data + size_t(y) * row_bytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png_rgb(HostFile& out, int width, int height,
                   const std::vector<uint8_t>& rgb, std::string* error) {
  // write_png reads height × row_bytes bytes without knowing the vector's length, so the length is
  // checked here.
  if (rgb.size() < size_t(width) * height * 3) {
    *error = out.name() + ": picture data too short";
    return false;
  }
  return write_png(out, width, height, 8, PNG_COLOR_TYPE_RGB, rgb.data(),
                   size_t(width) * 3, false, error);
}

bool write_png_indexed(HostFile& out, int width, int height,
                       const std::vector<uint8_t>& values,
                       const std::vector<uint8_t>& palette,
                       std::string* error) {
  const size_t colours = palette.size() / 3;
  if (values.size() < size_t(width) * height || colours == 0 || colours > 256) {
    *error = out.name() + ": picture data too short";
    return false;
  }
  int bit_depth = 1;
  while ((size_t(1) << bit_depth) < colours) bit_depth *= 2;
  return write_png(out, width, height, bit_depth, PNG_COLOR_TYPE_PALETTE,
                   values.data(), size_t(width), false, error, &palette);
}

bool write_png_bilevel(HostFile& out, int width, int height,
                       const std::vector<uint8_t>& rows, std::string* error) {
  // Each row is padded to a whole byte: 9 dots take 2 bytes.
  size_t row_bytes = (size_t(width) + 7) / 8;
  if (rows.size() < row_bytes * height) {
    *error = out.name() + ": picture data too short";
    return false;
  }
  // PNG's gray 0 is black; our set bits are black dots.
  return write_png(out, width, height, 1, PNG_COLOR_TYPE_GRAY, rows.data(),
                   row_bytes, true, error);
}
