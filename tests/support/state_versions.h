// State files as an earlier build wrote them, made from this build's, for
// the tests that prove such files still load.
#ifndef TESTS_SUPPORT_STATE_VERSIONS_H_
#define TESTS_SUPPORT_STATE_VERSIONS_H_

#include <stddef.h>

#include <string>

#include "platform/host/machine/machine.h"

// Where the palettes lie in a state file of this build (after the header
// and the registers), and their size.
constexpr size_t kStatePaletteAt = 16 + 4 + 2 + 2 * kDisplayPages + 2 + 1 +
                                   2 * kKeyBufferSize + 1 +
                                   kDriveCount * (kMaxDirectory + 1);
constexpr size_t kStatePaletteBytes = 16 + 256 * 3 + 16;

// Puts a correct payload size and checksum back after an edit, as a
// foreign writer would.
void reseal_state(std::string* bytes);

// The same state in format version 2, which had no palettes.
std::string state_as_version_2(std::string bytes);

#endif  // TESTS_SUPPORT_STATE_VERSIONS_H_
