// Splitting printer bytes into transfer-raster rows.
#include "tests/support/raster_rows.h"

#include "programs/rasterprint/dump_data.h"

namespace {

// Hands the verdict back unchanged, so that the splitter can note the reason and return in one
// statement.
RasterSplit stop(RasterSplit split, const char* what, size_t at,
                 std::string* why) {
  if (why) *why = std::string(what) + " at byte " + std::to_string(at);
  return split;
}

}  // namespace

// Walks the bytes once, a row per pass; a row is appended only when all its data are there, and
// earlier rows stay in `rows` whatever the verdict.
RasterSplit split_raster_rows(const std::string& bytes, RasterRows* rows,
                              std::string* why) {
  static const char kPrefix[] = "\x1b*b";
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t row_start = at;
    for (int i = 0; i < 3; ++i, ++at) {
      if (at == bytes.size())
        return stop(RasterSplit::kCutShort, "row cut short", row_start, why);
      if (bytes[at] != kPrefix[i])
        return stop(RasterSplit::kOther, "no ESC*b", row_start, why);
    }
    // The loop takes up to four digits, so that "1000" is seen as too long instead of as 100 and a
    // stray 0.
    size_t count = 0, digits = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' &&
           digits <= 3) {
      count = count * 10 + size_t(bytes[at++] - '0');
      ++digits;
    }
    const bool count_ok = digits >= 1 && digits <= 3 &&
                          bytes[at - digits] != '0' &&
                          count <= grafdump::row_buffer_size;
    // Bytes that end here are a broken-off row only if the count could still be good: "49" is cut
    // short, while "02" or "1000" is kOther.
    if (at == bytes.size() && (digits == 0 || count_ok))
      return stop(RasterSplit::kCutShort, "row cut short", row_start, why);
    if (!count_ok || bytes[at] != 'W')
      return stop(RasterSplit::kOther, "bad count", row_start + 3, why);
    ++at;
    if (bytes.size() - at < count)
      return stop(RasterSplit::kCutShort, "row cut short", row_start, why);
    if (rows)
      rows->emplace_back(bytes.begin() + at, bytes.begin() + at + count);
    at += count;
  }
  return RasterSplit::kWholeRows;
}

// Does not check the size: empty data or data beyond the row buffer give a row that
// split_raster_rows refuses, which the tests use.
std::string raster_row(const std::string& data) {
  return "\x1b*b" + std::to_string(data.size()) + "W" + data;
}
