// PCX run-length decoding into rows, the copies of part of a picture, and
// the coding of rows.
#include "tools/pcsim/formats/pcx_codec.h"

#include <stdint.h>

#include <algorithm>

#include "programs/viewer/pcx_layout.h"

// Both ends count, so ymin 0 and ymax 199 name 200 rows. Reversed ends give 1, so the result is
// never 0.
size_t pcx_rows_named(const PcxHeader& header) {
  return header.ymax >= header.ymin ? size_t(header.ymax - header.ymin) + 1 : 1;
}

// A single plane needs no dividing, so a zero line length matters only from two planes up; `why`
// is written only on false.
bool pcx_planes_apart(const PcxHeader& header, std::string* why) {
  if (header.planes <= 1 || header.bytes_per_line != 0) return true;
  *why =
      "its header gives no bytes per line, so its planes cannot be told apart";
  return false;
}

PcxImage decode_pcx(const std::string& bytes, const PcxHeader& header) {
  PcxImage image;
  image.header_bytes = bytes.substr(0, pcx::kHeaderSize);
  image.header = header;
  image.end_palette = pcx_end_palette(bytes, header);
  size_t row_size = size_t(header.planes) * size_t(header.bytes_per_line);
  size_t count = pcx_rows_named(header);
  image.data_end = std::min(bytes.size(), size_t(pcx::kHeaderSize));
  // Without a row size the loop below could never finish a row. Such a picture counts as complete
  // with no rows, while a file that ends within or right after its header does not.
  if (row_size == 0 || bytes.size() <= pcx::kHeaderSize) {
    image.complete = row_size == 0;
    return image;
  }
  // The palette at the end is kept out of the decoding, or its bytes would be taken for pixels.
  size_t end = bytes.size() - image.end_palette.size();
  std::string row;
  // A reference, so data_end follows the decoding and ends up just past the last byte used.
  size_t& at = image.data_end;
  while (at < end && image.rows.size() < count) {
    uint8_t code = uint8_t(bytes[at++]);
    size_t length = 1;
    uint8_t value = code;
    if (code >= pcx::kRunMark) {
      // A run mark with no value byte after it adds no pixels.
      if (at == end) break;
      length = code & pcx::kLongestRun;
      value = uint8_t(bytes[at++]);
    }
    // A run may cross from one row into the next: with 4-byte rows, a run of 6 fills one row and
    // starts the next with 2 bytes. What remains of a run after the last row is dropped.
    for (; length > 0 && image.rows.size() < count; --length) {
      row += char(value);
      if (row.size() < row_size) continue;
      image.rows.push_back(row);
      row.clear();
    }
  }
  if (image.rows.size() < count) {
    image.complete = false;
    // The unfinished last row is kept at its short length, so later code cannot assume that every
    // row is full.
    if (!row.empty()) image.rows.push_back(row);
  }
  return image;
}

PcxImage cropped_pcx(const PcxImage& image, int width, int height) {
  const PcxHeader& h = image.header;
  PcxImage part = image;
  // The limits are coordinates, not sizes counted from xmin: with xmin 10 and a width of 100, xmax
  // is at most 99, leaving 90 pixels, or 12 bytes a line at 1 bit per pixel.
  part.header.xmax = std::min(h.xmax, width - 1);
  part.header.ymax = std::min(h.ymax, height - 1);
  int line =
      std::min(h.bytes_per_line,
               ((part.header.xmax - h.xmin + 1) * h.bits_per_pixel + 7) / 8);
  part.header.bytes_per_line = line;
  size_t count = size_t(std::max(part.header.ymax - h.ymin + 1, 0));
  part.rows.clear();
  for (size_t r = 0; r < image.rows.size() && r < count; ++r) {
    const std::string& whole = image.rows[r];
    std::string row;
    // Each plane's line is cut separately, since a row holds its planes one after another. The
    // min() keeps substr() from throwing when a short row ends before the plane starts.
    for (int p = 0; p < h.planes; ++p)
      row += whole.substr(std::min(whole.size(), size_t(p) * h.bytes_per_line),
                          size_t(line));
    part.rows.push_back(row);
  }
  // Whole when it has every row of its own header, the last one full, as
  // decoding its file would find.
  size_t row_size = size_t(h.planes) * size_t(line);
  // pcx_rows_named() is at least 1, so back() is reached only when there is a row.
  part.complete =
      row_size == 0 || (part.rows.size() >= pcx_rows_named(part.header) &&
                        part.rows.back().size() == row_size);
  return part;
}

PcxImage pcx_plane(const PcxImage& image, int plane) {
  PcxImage one = image;
  one.header.bits_per_pixel = 1;
  one.header.planes = 1;
  one.end_palette.clear();
  one.rows.clear();
  size_t line = size_t(image.header.bytes_per_line);
  // A short row that ends before this plane adds nothing, so the result can have fewer rows than
  // the picture.
  for (const std::string& row : image.rows)
    if (row.size() > plane * line)
      one.rows.push_back(row.substr(plane * line, line));
  return one;
}

std::string encode_pcx(const PcxImage& image) {
  // The original header is the base and only the fields below are changed, so header_bytes must be
  // long enough to hold them.
  std::string file = image.header_bytes;
  auto put_word = [&](size_t at, int value) {
    file[at] = char(value & 0xFF);
    file[at + 1] = char(value >> 8 & 0xFF);
  };
  const PcxHeader& h = image.header;
  file[pcx::kBitsPerPixelAt] = char(h.bits_per_pixel);
  file[pcx::kPlanesAt] = char(h.planes);
  put_word(pcx::kXmaxAt, h.xmax);
  put_word(pcx::kYmaxAt, h.ymax);
  put_word(pcx::kBytesPerLineAt, h.bytes_per_line);
  for (const std::string& row : image.rows) {
    // Runs stop at the end of a row, unlike those the decoder accepts. Three bytes of 5 become a
    // mark with count 3, then 5.
    for (size_t at = 0; at < row.size();) {
      uint8_t value = uint8_t(row[at]);
      size_t length = 1;
      while (at + length < row.size() && length < pcx::kLongestRun &&
             uint8_t(row[at + length]) == value)
        ++length;
      // A lone value as large as the mark would be read back as a mark, so it is written as a run
      // of 1.
      if (length > 1 || value >= pcx::kRunMark)
        file += char(pcx::kRunMark | length);
      file += char(value);
      at += length;
    }
  }
  return file + image.end_palette;
}
