// The state file's bytes: one list of the register fields serves both
// directions, and video memory is stored by 4-KB pages.
#include "platform/host/storage/state_file.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <libdeflate.h>

#include "platform/host/video/video_layout.h"

namespace {

// A state: magic, format version, payload size, payload, CRC-32 of all
// bytes before it. All numbers little-endian. The payload is the registers
// and the palettes (the fields that register_fields lists), then one byte
// per 4-KB page of video memory (text memory first, then the four planes)
// saying whether the page is stored (1) or holds only zeros (0), then the
// stored pages in order: a screen in use fills a few pages, so a run reads
// and writes a few KB, not the whole adapter. From version 4 on, zeros
// between the registers and the page map fill the head to a whole number
// of pages, so that each stored page lies on a page of the file. From
// version 5 on, the header also holds the state's sequence number, and a
// file holds one or two states, each in a slot of its own (slot 1 starts
// kStateSlotStride into the file): a save writes the older slot in place,
// and a load takes the newest whole one. Any change to the registers or
// to this layout needs a new kStateVersion, so that an older file is read by
// its own layout or refused instead of misread; tests/golden holds a file of
// each version, which the tests load and the writer must match.
constexpr char kStateMagic[8] = {'P', 'C', 'S', 'I', 'M', 'S', 'T', 0x1A};
constexpr uint32_t kStateVersion = 5;
// The version before the slots, one state a file: it still loads.
constexpr uint32_t kUnslottedVersion = 4;
// The version before the pages were aligned: it still loads.
constexpr uint32_t kUnalignedVersion = 3;
// The version before the palettes: it still loads, and its machine gets the
// default palettes of its mode, as it showed them.
constexpr uint32_t kPalettelessVersion = 2;
// The header before version 5 (magic, version, payload size), and from it
// on, with the sequence number.
constexpr size_t kUnslottedHeaderSize = 16;
constexpr size_t kStateHeaderSize = 20;
constexpr size_t kDirectoryField = kMaxDirectory + 1;  // zero-padded

// Writes into room made beforehand, as many bytes as StateSizer counts:
// a byte a store, not a string append.
struct StateWriter {
  uint8_t* p;
  void bytes(const uint8_t* d, size_t n) {
    memcpy(p, d, n);
    p += n;
  }
  void u8(const uint8_t& v) { *p++ = v; }
  void u16(const uint16_t& v) {
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t(v >> 8);
    p += 2;
  }
  void text(const std::string& s, size_t field) {
    size_t n = std::min(s.size(), field - 1);
    memcpy(p, s.data(), n);
    memset(p + n, 0, field - n);
    p += field;
  }
};

struct StateReader {
  const uint8_t* p;
  void bytes(uint8_t* d, size_t n) {
    memcpy(d, p, n);
    p += n;
  }
  void u8(uint8_t& v) { v = *p++; }
  void u16(uint16_t& v) {
    v = uint16_t(p[0] | (p[1] << 8));
    p += 2;
  }
  void text(std::string& s, size_t field) {
    size_t n = strnlen(reinterpret_cast<const char*>(p), field);
    s.assign(reinterpret_cast<const char*>(p), n);
    p += field;
  }
};

struct StateSizer {
  size_t size = 0;
  void u8(const uint8_t&) { size += 1; }
  void u16(const uint16_t&) { size += 2; }
  void text(const std::string&, size_t field) { size += field; }
};

// Where one field of a StateRegisters lies among the registers' bytes.
struct FieldFinder {
  const void* field;
  size_t at = 0;
  bool found = false;
  void step(const void* p, size_t size) {
    found = found || p == field;
    if (!found) at += size;
  }
  void u8(const uint8_t& v) { step(&v, 1); }
  void u16(const uint16_t& v) { step(&v, 2); }
  void text(const std::string& s, size_t field) { step(&s, field); }
};

// The small part of the state, before video memory in the file.
struct StateRegisters {
  uint8_t sequencer_index = 0, map_mask = 0, graphics_index = 0,
          read_map_select = 0;
  BiosVideoState video;
  KeyBuffer keyboard;
  DosState dos;
  PaletteState palette;
};

// The fields of StateRegisters in file order, for a writer, a reader and
// the sizer alike; the palettes from version 3 on.
template <typename R, typename F>
void register_fields(R& r, F& f, uint32_t version) {
  f.u8(r.sequencer_index);
  f.u8(r.map_mask);
  f.u8(r.graphics_index);
  f.u8(r.read_map_select);
  f.u8(r.video.mode);
  f.u8(r.video.active_page);
  for (auto& position : r.video.cursor_position) f.u16(position);
  f.u16(r.video.cursor_shape);
  f.u8(r.keyboard.count);
  for (auto& key : r.keyboard.keys) f.u16(key);
  f.u8(r.dos.current_drive);
  for (auto& directory : r.dos.current_directory)
    f.text(directory, kDirectoryField);
  if (version == kPalettelessVersion) return;
  for (auto& entry : r.palette.attribute) f.u8(entry);
  for (auto& entry : r.palette.dac)
    for (auto& level : entry) f.u8(level);
  for (auto& entry : r.palette.tandy) f.u8(entry);
}

bool valid_palette(const PaletteState& palette) {
  bool valid = true;
  for (uint8_t entry : palette.attribute) valid = valid && entry <= 0x3F;
  for (const auto& entry : palette.dac)
    for (uint8_t level : entry) valid = valid && level <= kDacLevelMax;
  for (uint8_t entry : palette.tandy) valid = valid && entry < kStandardColours;
  return valid;
}

constexpr size_t kPageSize = kStatePageSize;
constexpr size_t kTextPages = sizeof(AdapterState::text_memory) / kPageSize;
constexpr size_t kMemoryPages = kStateMemoryPages;
static_assert(sizeof(AdapterState::text_memory) % kPageSize == 0 &&
              sizeof(AdapterState::planes) % kPageSize == 0);

const uint8_t* memory_page(const AdapterState& adapter, size_t page) {
  if (page < kTextPages) return adapter.text_memory + page * kPageSize;
  return &adapter.planes[0][0] + (page - kTextPages) * kPageSize;
}

uint8_t* memory_page(AdapterState& adapter, size_t page) {
  return const_cast<uint8_t*>(
      memory_page(static_cast<const AdapterState&>(adapter), page));
}

bool all_zero(const uint8_t* page) {
  static const uint8_t kZeros[kPageSize] = {};
  return memcmp(page, kZeros, kPageSize) == 0;
}

// Makes the adapter's pages that `stored` marks writable memory of their
// own, a run of them a call, before they are filled: one call instead of a
// page fault a page. Only a hint, so a kernel without it changes nothing.
void prepare_stored_pages(AdapterState& adapter, const uint8_t* stored) {
  const uintptr_t host_page = uintptr_t(sysconf(_SC_PAGESIZE));
  for (size_t page = 0; page < kMemoryPages;) {
    size_t end = page;
    while (end < kMemoryPages && stored[end] &&
           memory_page(adapter, end) ==
               memory_page(adapter, page) + (end - page) * kPageSize)
      ++end;
    if (end == page) {
      ++page;
      continue;
    }
    uintptr_t first = uintptr_t(memory_page(adapter, page)) & ~(host_page - 1);
    uintptr_t last = uintptr_t(memory_page(adapter, end - 1)) + kPageSize;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    page = end;
  }
}

// Makes the adapter's video memory what the page map `stored` says, the
// stored pages copied from `pages`. A page that holds zeros already is only
// read: a run's adapter is as the program image holds it, and writing its
// untouched pages would give each a private copy (a page fault each),
// where reading them maps them a window at a time.
void load_pages(AdapterState& adapter, const uint8_t* stored,
                const uint8_t* pages) {
  prepare_stored_pages(adapter, stored);
  for (size_t page = 0; page < kMemoryPages; ++page) {
    uint8_t* at = memory_page(adapter, page);
    if (stored[page]) {
      memcpy(at, pages, kPageSize);
      pages += kPageSize;
    } else if (!all_zero(at)) {
      memset(at, 0, kPageSize);
    }
  }
}

// The registers' bytes in a file of `version`, counted over the field list.
size_t registers_size(uint32_t version) {
  StateRegisters blank;
  StateSizer sizer;
  register_fields(blank, sizer, version);
  return sizer.size;
}

// Where the stored pages begin in a file of `version`: after the header,
// the registers and the page map, and from version 4 on at a whole page.
// The page map lies right before them.
size_t header_size(uint32_t version) {
  return version > kUnslottedVersion ? kStateHeaderSize : kUnslottedHeaderSize;
}

size_t pages_start(uint32_t version) {
  size_t head = header_size(version) + registers_size(version) + kMemoryPages;
  if (version <= kUnalignedVersion) return head;
  return (head + kPageSize - 1) / kPageSize * kPageSize;
}

size_t map_start(uint32_t version) {
  return pages_start(version) - kMemoryPages;
}

void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t((v >> (8 * i)) & 0xFF);
}

uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

// zlib's CRC-32 (as in gzip and PNG), which stored files hold, carried
// over the pieces a file is written from.
uint32_t state_checksum(uint32_t crc, const void* bytes, size_t count) {
  return libdeflate_crc32(crc, bytes, count);
}

uint32_t checksum(std::string_view bytes, size_t count) {
  return state_checksum(0, bytes.data(), count);
}

StateRegisters registers_of(const Machine& m) {
  StateRegisters r;
  r.sequencer_index = m.adapter.sequencer_index;
  r.map_mask = m.adapter.map_mask;
  r.graphics_index = m.adapter.graphics_index;
  r.read_map_select = m.adapter.read_map_select;
  r.video = m.video;
  // Keys handed over and not yet taken are kept by the key inbox; the
  // slots past the count are stored as they stand.
  r.keyboard = m.keyboard;
  int handed = std::min<int>(m.handed_keys, m.keyboard.count);
  r.keyboard.count = 0;
  for (int i = handed; i < m.keyboard.count; ++i)
    r.keyboard.keys[r.keyboard.count++] = m.keyboard.keys[i];
  r.dos = m.dos;
  r.palette = m.palette;
  return r;
}

bool valid_directory(const std::string& directory) {
  if (directory.size() >= kDirectoryField) return false;
  for (char c : directory) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || c == '/' || (c >= 'a' && c <= 'z')) return false;
  }
  return directory.empty() ||
         (directory.front() != '\\' && directory.back() != '\\');
}

// Whether state `a` is newer than `b` by their sequence numbers, which may
// wrap around.
bool newer(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

std::string_view slot_at(std::string_view bytes, size_t offset, size_t size) {
  if (offset >= bytes.size()) return {};
  return bytes.substr(offset, size);
}

// What the head of a state (its bytes up to the stored pages, `bytes`
// holding at least them) says, checked: the version, the page map, the
// registers, and the state's whole size, which the stored pages and the
// checksum fill. The registers are checked before anything of a machine
// changes.
struct CheckedHead {
  uint32_t version = 0;
  const uint8_t* stored = nullptr;  // the page map
  size_t first_page = 0;            // where the stored pages begin
  size_t size = 0;                  // of the whole state, as the page map says
  size_t declared = 0;              // as its header says
  StateRegisters registers;
};

bool check_head(std::string_view bytes, CheckedHead* head, std::string* error) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < kUnslottedHeaderSize ||
      memcmp(data, kStateMagic, sizeof kStateMagic) != 0) {
    *error = "not a machine state file";
    return false;
  }
  const uint32_t version = get_u32(data + 8);
  if (version < kPalettelessVersion || version > kStateVersion) {
    *error = "state format version " + std::to_string(version) +
             " is not supported (this build reads versions " +
             std::to_string(kPalettelessVersion) + " to " +
             std::to_string(kStateVersion) + ")";
    return false;
  }
  const size_t header = header_size(version);
  const size_t registers = registers_size(version);
  // The page map says how long the state must be; the checksum then
  // covers the map too.
  const size_t first_page = pages_start(version);
  if (bytes.size() < first_page) {
    *error = "truncated machine state";
    return false;
  }
  const uint8_t* stored = data + map_start(version);
  size_t pages = 0;
  for (size_t page = 0; page < kMemoryPages; ++page) pages += stored[page] != 0;
  const size_t payload_size = first_page - header + pages * kPageSize;
  StateRegisters& r = head->registers;
  StateReader reader{data + header};
  register_fields(r, reader, version);
  if (version == kPalettelessVersion) r.palette = default_palette(r.video.mode);
  bool valid =
      video_layout(r.video.mode) != nullptr && valid_palette(r.palette) &&
      r.video.active_page < kDisplayPages &&
      r.keyboard.count <= kKeyBufferSize && r.dos.current_drive < kDriveCount;
  for (const std::string& directory : r.dos.current_directory)
    valid = valid && valid_directory(directory);
  for (size_t page = 0; page < kMemoryPages; ++page)
    valid = valid && stored[page] <= 1;
  for (const uint8_t* fill = data + header + registers; fill < stored; ++fill)
    valid = valid && *fill == 0;
  if (!valid) {
    *error = "damaged machine state (values out of range)";
    return false;
  }
  head->version = version;
  head->stored = stored;
  head->first_page = first_page;
  head->size = header + payload_size + 4;
  head->declared = header + size_t(get_u32(data + 12)) + 4;
  return true;
}

// Gives `m` the registers of a checked head.
void take_registers(const StateRegisters& r, Machine* m) {
  m->adapter.sequencer_index = r.sequencer_index;
  m->adapter.map_mask = r.map_mask;
  m->adapter.graphics_index = r.graphics_index;
  m->adapter.read_map_select = r.read_map_select;
  m->video = r.video;
  m->palette = r.palette;
  m->keyboard = r.keyboard;
  m->handed_keys = 0;
  m->dos = r.dos;
}

// parse_state of one state: a whole file before version 5, one slot's
// bytes from it on.
bool parse_one(std::string_view bytes, Machine* m, std::string* error) {
  CheckedHead head;
  if (!check_head(bytes, &head, error)) return false;
  // head.size counts the stored pages and the checksum past first_page.
  if (head.declared != head.size || bytes.size() != head.size) {
    *error = bytes.size() < head.size ? "truncated machine state"
                                      : "damaged machine state (wrong size)";
    return false;
  }
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (get_u32(data + head.size - 4) != checksum(bytes, head.size - 4)) {
    *error = "damaged machine state (checksum mismatch)";
    return false;
  }
  take_registers(head.registers, m);
  load_pages(m->adapter, head.stored, data + head.first_page);
  return true;
}

}  // namespace

bool read_state_head(std::string_view bytes, StateHead* head) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < kUnslottedHeaderSize ||
      memcmp(data, kStateMagic, sizeof kStateMagic) != 0)
    return false;
  head->version = get_u32(data + 8);
  if (head->version < kPalettelessVersion || head->version > kStateVersion ||
      bytes.size() < header_size(head->version))
    return false;
  head->sequence = head->version > kUnslottedVersion ? get_u32(data + 16) : 0;
  head->size = header_size(head->version) + size_t(get_u32(data + 12)) + 4;
  return true;
}

bool state_pages_aligned(const StateHead& head) {
  return head.version > kUnalignedVersion;
}

bool state_in_slot(const StateHead& head) {
  return head.version > kUnslottedVersion;
}

int state_slots(std::string_view first, std::string_view second,
                size_t file_size, StateSlot slots[2]) {
  StateHead heads[2];
  bool slotted[2];
  std::string_view at[2] = {first, second};
  // A state of a version before the slots is the whole file, whatever
  // lies past it.
  if (read_state_head(first, &heads[0]) &&
      heads[0].version <= kUnslottedVersion) {
    slots[0] = StateSlot{0, file_size};
    return 1;
  }
  for (int i = 0; i < 2; ++i)
    slotted[i] = read_state_head(at[i], &heads[i]) &&
                 heads[i].version > kUnslottedVersion &&
                 heads[i].size <= kStateSlotStride;
  if (!slotted[0] && !slotted[1]) {
    // A file that holds no state: the parse of the whole says why.
    slots[0] = StateSlot{0, file_size};
    return 1;
  }
  int count = 0;
  for (int i = 0; i < 2; ++i)
    if (slotted[i])
      slots[count++] = StateSlot{i * kStateSlotStride, heads[i].size};
  if (count == 2 && newer(heads[1].sequence, heads[0].sequence))
    std::swap(slots[0], slots[1]);
  return count;
}

uint32_t state_sequence(std::string_view state) {
  StateHead head;
  return read_state_head(state, &head) ? head.sequence : 0;
}

void state_pieces(const Machine& m, uint32_t sequence, StatePieces* pieces,
                  bool seal) {
  uint8_t stored[kMemoryPages];
  size_t pages = 0;
  for (size_t page = 0; page < kMemoryPages; ++page) {
    stored[page] = !all_zero(memory_page(m.adapter, page));
    pages += stored[page];
  }
  const size_t head_size = pages_start(kStateVersion);
  size_t payload_size = head_size - kStateHeaderSize + pages * kPageSize;
  std::string& head = pieces->head;
  head.assign(head_size, '\0');
  uint8_t* data = reinterpret_cast<uint8_t*>(head.data());
  memcpy(data, kStateMagic, sizeof kStateMagic);
  put_u32(data + 8, kStateVersion);
  put_u32(data + 12, uint32_t(payload_size));
  put_u32(data + 16, sequence);
  StateRegisters r = registers_of(m);
  StateWriter writer{data + kStateHeaderSize};
  register_fields(r, writer, kStateVersion);
  memcpy(data + map_start(kStateVersion), stored, sizeof stored);
  pieces->count = 0;
  pieces->size = 0;
  uint32_t crc = 0;
  auto add = [&](const uint8_t* bytes, size_t size) {
    pieces->list[pieces->count++] = FilePiece{bytes, size};
    pieces->size += size;
  };
  add(data, head.size());
  if (seal) crc = state_checksum(crc, data, head.size());
  for (size_t page = 0; page < kMemoryPages; ++page) {
    if (!stored[page]) continue;
    add(memory_page(m.adapter, page), kPageSize);
    if (seal)
      crc = state_checksum(crc, memory_page(m.adapter, page), kPageSize);
  }
  put_u32(pieces->checksum, crc);
  add(pieces->checksum, sizeof pieces->checksum);
}

std::string format_state(const Machine& m, uint32_t sequence) {
  StatePieces pieces;
  state_pieces(m, sequence, &pieces);
  std::string out;
  out.reserve(pieces.size);
  for (size_t i = 0; i < pieces.count; ++i)
    out.append(static_cast<const char*>(pieces.list[i].bytes),
               pieces.list[i].size);
  return out;
}

int state_key_count(std::string_view bytes) {
  StateRegisters r;
  FieldFinder finder{&r.keyboard.count};
  register_fields(r, finder, kStateVersion);
  StateHead head;
  if (!read_state_head(bytes, &head)) return 0;
  size_t at = header_size(head.version) + finder.at;
  return at < bytes.size() ? uint8_t(bytes[at]) : 0;
}

bool parse_state(std::string_view bytes, Machine* m, std::string* error) {
  StateSlot slots[2];
  const int count = state_slots(
      slot_at(bytes, 0, kStateHeaderSize),
      slot_at(bytes, kStateSlotStride, kStateHeaderSize), bytes.size(), slots);
  std::string why;
  for (int i = 0; i < count; ++i) {
    if (parse_one(slot_at(bytes, slots[i].offset, slots[i].size), m, &why))
      return true;
    if (i == 0) *error = why;
  }
  return false;
}

bool load_state_into(std::string_view head, Machine* m,
                     const std::function<bool(iovec*, int)>& read_rest,
                     std::string* error) {
  CheckedHead checked;
  StateHead said;
  if (!read_state_head(head, &said) || !state_pages_aligned(said)) {
    *error = "not a machine state file";
    return false;
  }
  if (!check_head(head, &checked, error)) return false;
  if (checked.declared != checked.size) {
    *error = "damaged machine state (wrong size)";
    return false;
  }
  // The stored pages go straight to where the adapter keeps them, runs of
  // them in one vector, then the checksum.
  AdapterState& adapter = m->adapter;
  prepare_stored_pages(adapter, checked.stored);
  iovec pieces[kMemoryPages + 1];
  int count = 0;
  for (size_t page = 0; page < kMemoryPages; ++page) {
    if (!checked.stored[page]) continue;
    uint8_t* at = memory_page(adapter, page);
    if (count > 0 && static_cast<uint8_t*>(pieces[count - 1].iov_base) +
                             pieces[count - 1].iov_len ==
                         at)
      pieces[count - 1].iov_len += kPageSize;
    else
      pieces[count++] = {at, kPageSize};
  }
  uint8_t sealed[4];
  pieces[count++] = {sealed, sizeof sealed};
  // read_rest moves the vectors along as a short read fills part of one;
  // the checksum needs them as they were.
  iovec to_read[kMemoryPages + 1];
  std::copy(pieces, pieces + count, to_read);
  if (!read_rest(to_read, count)) {
    *error = "truncated machine state";
    return false;
  }
  uint32_t crc = state_checksum(0, head.data(), checked.first_page);
  for (int i = 0; i + 1 < count; ++i)
    crc = state_checksum(crc, pieces[i].iov_base, pieces[i].iov_len);
  if (get_u32(sealed) != crc) {
    *error = "damaged machine state (checksum mismatch)";
    return false;
  }
  for (size_t page = 0; page < kMemoryPages; ++page) {
    uint8_t* at = memory_page(adapter, page);
    if (!checked.stored[page] && !all_zero(at)) memset(at, 0, kPageSize);
  }
  take_registers(checked.registers, m);
  return true;
}
