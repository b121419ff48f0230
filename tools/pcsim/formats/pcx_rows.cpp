// PCX run-length decoding into rows and coding of rows.
#include "tools/pcsim/formats/pcx_rows.h"

#include <stdint.h>

namespace {

// Converts between PCX run-length code and plain rows of bytes. Decoding treats the data as one
// stream cut into rows of planes × bytes_per_line, so a run may span a cut; encoding starts afresh
// at each row. Both take a byte with its top two bits set as a count of up to 63 for the byte
// after it.
constexpr uint8_t kRunMark = 0xC0;  // both top bits set: a run's count
constexpr int kLongestRun = 0x3F;

}  // namespace

PcxRows decode_pcx_rows(const std::string& bytes, const PcxHeader& header) {
  PcxRows result;
  size_t row_size = size_t(header.planes) * size_t(header.bytes_per_line);
  // Ymax is inclusive: 0 to 199 makes 200 rows.
  size_t count =
      header.ymax >= header.ymin ? size_t(header.ymax - header.ymin) + 1 : 1;
  if (row_size == 0 || bytes.size() <= kPcxHeaderSize) {
    // Rows of no bytes are complete with nothing decoded; a file with no data after its header is
    // not.
    result.complete = row_size == 0;
    return result;
  }
  // Without this cut, a picture whose data ends early would be filled up with palette bytes.
  size_t end = bytes.size() - pcx_end_palette(bytes, header).size();
  std::string row;
  for (size_t at = kPcxHeaderSize; at < end && result.rows.size() < count;) {
    uint8_t code = uint8_t(bytes[at++]);
    size_t length = 1;
    uint8_t value = code;
    if (code >= kRunMark) {
      // A count with no byte after it ends the data and adds nothing.
      if (at == end) break;
      length = code & kLongestRun;
      value = uint8_t(bytes[at++]);
    }
    // With rows of 4 bytes, a run of 6 completes one row and puts 2 bytes into the next. A count
    // of 0 adds nothing.
    for (; length > 0 && result.rows.size() < count; --length) {
      row += char(value);
      if (row.size() < row_size) continue;
      result.rows.push_back(row);
      row.clear();
    }
  }
  if (result.rows.size() < count) {
    result.complete = false;
    if (!row.empty()) result.rows.push_back(row);
  }
  return result;
}

std::string encode_pcx(const std::string& header,
                       const std::vector<std::string>& rows,
                       const std::string& tail) {
  std::string file = header;
  for (const std::string& row : rows) {
    for (size_t at = 0; at < row.size();) {
      uint8_t value = uint8_t(row[at]);
      size_t length = 1;
      while (at + length < row.size() && length < size_t(kLongestRun) &&
             uint8_t(row[at + length]) == value)
        ++length;
      // A lone byte of C0h or more would read back as a count, so C5 is written as C1 C5.
      if (length > 1 || value >= kRunMark) file += char(kRunMark | length);
      file += char(value);
      at += length;
    }
  }
  return file + tail;
}
