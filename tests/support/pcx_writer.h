// The one PCX writer of the tests, the sample pictures and the fuzz seeds:
// a header with the fields the readers take and the run-length coding of
// the format, from rows of pixel values packed the way a mode packs them.
#ifndef TESTS_SUPPORT_PCX_WRITER_H_
#define TESTS_SUPPORT_PCX_WRITER_H_

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/viewer/pcx_layout.h"

// The header's fields that a file chooses; the others are fixed (version
// 5, run-length coded, 72 dpi, a colour palette).
struct PcxFields {
  uint16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  uint16_t bytes_per_line = 0;
  uint8_t bits_per_pixel = 8;
  uint8_t planes = 1;
  uint8_t colours[pcx::kHeaderColours][3] = {};  // 8 bits a level
};

inline void put_word(std::vector<uint8_t>& file, size_t at, uint16_t value) {
  file[at] = value & 0xFF;
  file[at + 1] = value >> 8;
}

// The bytes of the header.
inline std::vector<uint8_t> pcx_header(const PcxFields& h) {
  std::vector<uint8_t> file(pcx::kHeaderSize, 0);
  file[pcx::kManufacturerAt] = pcx::kManufacturer;
  file[pcx::kVersionAt] = 5;
  file[pcx::kEncodingAt] = pcx::kRunLengthEncoding;
  file[pcx::kBitsPerPixelAt] = h.bits_per_pixel;
  put_word(file, pcx::kXminAt, h.x_min);
  put_word(file, pcx::kYminAt, h.y_min);
  put_word(file, pcx::kXmaxAt, h.x_max);
  put_word(file, pcx::kYmaxAt, h.y_max);
  put_word(file, pcx::kHorizontalDpiAt, 72);
  put_word(file, pcx::kVerticalDpiAt, 72);
  std::copy(&h.colours[0][0], &h.colours[0][0] + sizeof h.colours,
            file.begin() + pcx::kHeaderPaletteAt);
  file[pcx::kPlanesAt] = h.planes;
  put_word(file, pcx::kBytesPerLineAt, h.bytes_per_line);
  put_word(file, pcx::kPaletteInfoAt, 1);
  return file;
}

// The header followed by `data`, bytes already coded, as they stand.
inline std::vector<uint8_t> pcx_file(const PcxFields& h,
                                     const std::vector<uint8_t>& data) {
  std::vector<uint8_t> file = pcx_header(h);
  const size_t header_size = file.size();
  file.resize(header_size + data.size());
  std::copy(data.begin(), data.end(), file.begin() + header_size);
  return file;
}

// Run-length codes one row: runs of up to 63 equal bytes, and single bytes
// of C0h or more as runs of one.
inline void pcx_encode_row(std::vector<uint8_t>& out, const uint8_t* row,
                           size_t length) {
  for (size_t i = 0; i < length;) {
    size_t run = 1;
    while (i + run < length && run < pcx::kLongestRun && row[i + run] == row[i])
      ++run;
    if (run > 1 || row[i] >= pcx::kRunMark) out.push_back(pcx::kRunMark | run);
    out.push_back(row[i]);
    i += run;
  }
}

// Packs a row of pixel values of `bits` bits each, leftmost pixel in the
// most significant bits, into `bytes` bytes (padding with 0).
inline std::vector<uint8_t> pack_row(const uint8_t* pixels, int width, int bits,
                                     int bytes) {
  std::vector<uint8_t> packed(bytes, 0);
  const int per_byte = 8 / bits;
  for (int x = 0; x < width; ++x) {
    const int shift = (per_byte - 1 - x % per_byte) * bits;
    packed[x / per_byte] |= (pixels[x] & ((1 << bits) - 1)) << shift;
  }
  return packed;
}

// A whole single-plane picture of width × height values at (x_min, y_min).
inline std::vector<uint8_t> make_pcx(const std::vector<uint8_t>& pixels,
                                     int width, int height, int bits,
                                     uint16_t x_min = 0, uint16_t y_min = 0) {
  const int bytes = (width * bits + 7) / 8;
  PcxFields h;
  h.x_min = x_min;
  h.y_min = y_min;
  h.x_max = x_min + width - 1;
  h.y_max = y_min + height - 1;
  h.bytes_per_line = bytes;
  h.bits_per_pixel = bits;
  std::vector<uint8_t> file = pcx_header(h);
  for (int y = 0; y < height; ++y) {
    const std::vector<uint8_t> row =
        pack_row(&pixels[y * width], width, bits, bytes);
    pcx_encode_row(file, row.data(), row.size());
  }
  return file;
}

// The bytes of a file as a text, for the callers that build files as text.
inline std::string pcx_text(const std::vector<uint8_t>& file) {
  return std::string(file.begin(), file.end());
}

#endif  // TESTS_SUPPORT_PCX_WRITER_H_
