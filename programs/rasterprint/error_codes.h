// The error numbers of GRAFDUMP. The start-up failures and the rejected
// option value are the display library's (display/error_codes.h).
#ifndef PROGRAMS_RASTERPRINT_ERROR_CODES_H_
#define PROGRAMS_RASTERPRINT_ERROR_CODES_H_

#include <stdint.h>

namespace grafdump {

constexpr uint16_t kNoEqualsSign = 443;    // an option keyword without '='
constexpr uint16_t kPrinterFailed = 4004;  // a time-out or an I/O error
constexpr uint16_t kModeUnknown = 7719;    // the video mode has no table row

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_ERROR_CODES_H_
