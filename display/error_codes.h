// The error numbers of the display library: the two start-up failures that
// both programs report, and the parser's rejected value.
#ifndef DISPLAY_ERROR_CODES_H_
#define DISPLAY_ERROR_CODES_H_

#include <stdint.h>

namespace display {

constexpr uint16_t kDosTooOld = 32765;      // DOS major version below 2
constexpr uint16_t kMemoryRefused = 32767;  // DOS refused to shrink the block
constexpr uint16_t kValueTooLarge = 1616;   // an option value out of range

}  // namespace display

#endif  // DISPLAY_ERROR_CODES_H_
