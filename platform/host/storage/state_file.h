// The state file of a machine directory: the hardware and DOS state of a
// machine (not its settings) as bytes that show damage. The file holds a
// magic, a format version, the payload size, the payload, and a CRC-32 of
// all bytes before it, so that a damaged, truncated or foreign file is
// refused instead of misread.
#ifndef PLATFORM_HOST_STORAGE_STATE_FILE_H_
#define PLATFORM_HOST_STORAGE_STATE_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/host/machine/machine.h"
#include "platform/host/storage/whole_file.h"

// Video memory is stored by pages of this size, text memory first, then
// the four planes; a page that holds only zeros is left out.
constexpr size_t kStatePageSize = 4096;
constexpr size_t kStateMemoryPages =
    (sizeof(AdapterState::text_memory) + sizeof(AdapterState::planes)) /
    kStatePageSize;

// The state file of a machine as the pieces it is written from, in file
// order: `head` (magic, version, payload size, registers and the page map),
// each stored page of video memory where the adapter holds it, and the
// checksum; a save writes them as they are, without copying the screen
// into one buffer first. Valid while the machine and the pieces are
// unchanged.
struct StatePieces {
  std::string head;
  uint8_t checksum[4];
  FilePiece list[kStateMemoryPages + 2];
  size_t count = 0;
  size_t size = 0;  // of the whole file
};
void state_pieces(const Machine& m, StatePieces* pieces);

// The state file's bytes for `m` (the pieces joined), and back into `m`
// (hardware and DOS state only). Parsing checks magic, version, size, checksum
// and ranges before it changes anything of `m`; on failure `error` says what is
// wrong.
std::string format_state(const Machine& m);
// With `file`, the descriptor of the file that `bytes` map, the stored
// pages of a file of the current version are mapped from the file as the
// machine's video memory, copy-on-write, where its adapter lies on whole
// host pages (the attached machine's does), instead of copied; the file
// must then not be truncated in place while the machine runs.
bool parse_state(std::string_view bytes, Machine* m, std::string* error,
                 int file = -1);

// Whether `bytes`, a state file that parse_state accepted, are what
// format_state(m) would make: compared in place, so that a run that changed
// nothing neither formats nor checksums the state again.
bool state_matches(const Machine& m, std::string_view bytes);
// The number of keys in the buffer of a state file that parse_state takes,
// without parsing the rest. A save leaves out the first m.handed_keys keys
// of m's buffer (platform/host/run/key_inbox.h).
int state_key_count(std::string_view bytes);

#endif  // PLATFORM_HOST_STORAGE_STATE_FILE_H_
