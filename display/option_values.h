// Signed decimal option values read from a command text ended by a
// carriage return, without multiplying. A missing value closes a gate
// after which every value reads as 0.
#ifndef DISPLAY_OPTION_VALUES_H_
#define DISPLAY_OPTION_VALUES_H_

#include <stdint.h>

extern uint8_t number_missing;  // 'y' once a value was missing or rejected

// Reads one value at *position and moves *position past it and at most one
// separator. Error 1616 for more than five digits or a 16-bit overflow.
int16_t parse_number(const uint8_t** position);

#endif  // DISPLAY_OPTION_VALUES_H_
