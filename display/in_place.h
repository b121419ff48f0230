// Building a record of program-wide variables afresh where it lies, the
// way every run puts its records back to their load values:
//
//   new (&state, display::in_place) ViewerData{};
//
// An assignment of a new value would build the value in a temporary and
// copy it over: for the display library's record a kilobyte of the DOS
// programs' 2-KB stack. Built in place it is a clear of the record and the
// stores of its few values that are not 0.
#ifndef DISPLAY_IN_PLACE_H_
#define DISPLAY_IN_PLACE_H_

#include <stddef.h>

namespace display {

struct InPlace {};
constexpr InPlace in_place;

}  // namespace display

// The placement form for display::in_place: the storage itself.
inline void* operator new(size_t, void* storage, display::InPlace) noexcept {
  return storage;
}

#endif  // DISPLAY_IN_PLACE_H_
