// Reading a PNG through libpng with its samples widened to 8 bits.
#include "tests/support/png_reading.h"

#include <png.h>
#include <stdio.h>

// Any libpng error while reading jumps back to the setjmp, where `ok` is still false, so success
// and failure share the clean-up at the end. After a failure `picture` may be partly filled.
bool read_png(const std::string& path, PngPicture* picture) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    picture->width = int(png_get_image_width(png, info));
    picture->height = int(png_get_image_height(png, info));
    // Taken before the transforms are set, so these stay the file's own values.
    picture->bit_depth = png_get_bit_depth(png, info);
    picture->colour_type = png_get_color_type(png, info);
    // Expanding changes the row size, so channels and row bytes are asked for only after the
    // update: a 4-bit palette row of 10 pixels grows from 5 bytes to 30 as RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    picture->channels = png_get_channels(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    picture->samples.assign(row_bytes * picture->height, 0);
    std::vector<png_bytep> rows(picture->height);
    for (int y = 0; y < picture->height; ++y)
      rows[y] = picture->samples.data() + row_bytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(file);
  return ok;
}
