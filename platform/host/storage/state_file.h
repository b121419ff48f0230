// The state file of a machine directory: the hardware and DOS state of a
// machine (not its settings) as bytes that show damage. The file holds a
// magic, a format version, the payload size, the payload, and a CRC-32 of
// all bytes before it, so that a damaged, truncated or foreign file is
// refused instead of misread.
#ifndef PLATFORM_HOST_STORAGE_STATE_FILE_H_
#define PLATFORM_HOST_STORAGE_STATE_FILE_H_

#include <string>
#include <string_view>

#include "platform/host/machine/machine.h"

// The state file's bytes for `m`, and back into `m` (hardware and DOS
// state only). Parsing checks magic, version, size, checksum and ranges
// before it changes anything of `m`; on failure `error` says what is wrong.
std::string format_state(const Machine& m);
bool parse_state(std::string_view bytes, Machine* m, std::string* error);

// Whether `bytes`, a state file that parse_state accepted, are what
// format_state(m) would make: compared in place, so that a run that changed
// nothing neither formats nor checksums the state again.
bool state_matches(const Machine& m, std::string_view bytes);
// The number of keys in the buffer of a state file that parse_state takes,
// without parsing the rest. A save leaves out the first m.handed_keys keys
// of m's buffer (platform/host/machine/key_inbox.h).
int state_key_count(std::string_view bytes);

#endif  // PLATFORM_HOST_STORAGE_STATE_FILE_H_
