// The state file of a machine directory: the hardware and DOS state of a
// machine (not its settings) as bytes that show damage. A state holds a
// magic, a format version, the payload size, a sequence number, the
// payload, and a CRC-32 of all bytes before it, so that a damaged,
// truncated or foreign one is refused instead of misread; the file holds
// two, so that a save can write one in place while the other stays whole.
#ifndef PLATFORM_HOST_STORAGE_STATE_FILE_H_
#define PLATFORM_HOST_STORAGE_STATE_FILE_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/uio.h>

#include <functional>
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

// From format version 5 on, a state file holds one or two states (each
// with its sequence number), the second this far into the file: room for
// a page of head, every page of video memory and the checksum.
constexpr size_t kStateSlotStride = (kStateMemoryPages + 2) * kStatePageSize;

// One state of a machine as the pieces it is written from, in file order:
// `head` (magic, version, payload size, sequence number, registers and
// the page map), each stored page of video memory where the adapter holds
// it, and the checksum; a save writes them as they are, without copying
// the screen into one buffer first. Valid while the machine and the pieces
// are unchanged.
struct StatePieces {
  std::string head;
  uint8_t checksum[4];
  FilePiece list[kStateMemoryPages + 2];
  size_t count = 0;
  size_t size = 0;  // of the whole state
};
// Without `seal`, the checksum is left uncomputed, for a comparison.
void state_pieces(const Machine& m, uint32_t sequence, StatePieces* pieces,
                  bool seal = true);

// A state file holding the state of `m` (hardware and DOS state only) alone,
// as `sequence`, and back into `m`: parse_state takes the newest whole
// state of a file of any version this build reads, and checks magic,
// version, size, checksum and ranges before it changes anything of `m`;
// on failure `error` says what is wrong (with the newest state).
std::string format_state(const Machine& m, uint32_t sequence = 1);
bool parse_state(std::string_view bytes, Machine* m, std::string* error);

// Loads into `m` the state of version 4 or later whose head is the first
// kStatePageSize bytes of `head`, its stored pages read by `read_rest`
// straight into m's video memory: `read_rest(pieces, count)` fills the
// pieces (where the stored pages go, in file order, then the 4-byte
// checksum) from the bytes that follow the head, false when they end
// first; it may change the vectors as it goes. parse_state's checks and
// messages; on failure m's registers are unchanged but its video memory may
// hold what was read.
bool load_state_into(std::string_view head, Machine* m,
                     const std::function<bool(iovec*, int)>& read_rest,
                     std::string* error);

// What the first kStateHeadSize bytes of a state tell: its version, its
// sequence number (0 before version 5) and the bytes it takes. False when
// they do not begin a state of a version this build reads.
constexpr size_t kStateHeadSize = 20;
struct StateHead {
  uint32_t version = 0;
  uint32_t sequence = 0;
  size_t size = 0;
};
bool read_state_head(std::string_view bytes, StateHead* head);
// Whether a state of this head has its stored pages on whole pages of the
// file (version 4 on), as load_state_into takes it, and whether it is one
// of a file's slots (version 5 on) rather than the whole file.
bool state_pages_aligned(const StateHead& head);
bool state_in_slot(const StateHead& head);
// The sequence number of a state that parse_state takes; 0 before
// version 5.
uint32_t state_sequence(std::string_view state);

// Where the states of a file lie that a load should try, newest first,
// from the first kStateHeadSize bytes at the start of each slot (empty
// past the file's end) and the file's size: one or two. A file of a
// version before the slots is one state, the whole file.
struct StateSlot {
  size_t offset = 0;
  size_t size = 0;
};
int state_slots(std::string_view first, std::string_view second,
                size_t file_size, StateSlot slots[2]);

// The number of keys in the buffer of a state that parse_state takes,
// without parsing the rest. A save leaves out the first m.handed_keys keys
// of m's buffer (platform/host/run/key_inbox.h).
int state_key_count(std::string_view bytes);

#endif  // PLATFORM_HOST_STORAGE_STATE_FILE_H_
