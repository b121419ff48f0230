// The one reader (and writer) of PCL transfer-raster rows for the tests and
// the fuzz targets: a row is ESC "*b", its byte count in decimal (1 to 3
// digits, no leading zero), "W" and that many data bytes, at most
// GRAFDUMP's row buffer.
#ifndef TESTS_SUPPORT_RASTER_ROWS_H_
#define TESTS_SUPPORT_RASTER_ROWS_H_

#include <stdint.h>

#include <string>
#include <vector>

// The data bytes of each row, in the order they came.
using RasterRows = std::vector<std::vector<uint8_t>>;

// What printer bytes are: whole rows only, whole rows and then the start
// of one (a print broken off), or something else.
enum class RasterSplit { kWholeRows, kCutShort, kOther };

// Splits `bytes` into rows, adding the whole ones to `rows` when it is
// given; `why` (when given) says where the bytes stop being rows.
RasterSplit split_raster_rows(const std::string& bytes, RasterRows* rows,
                              std::string* why);

// One row as it is sent.
std::string raster_row(const std::string& data);

#endif  // TESTS_SUPPORT_RASTER_ROWS_H_
