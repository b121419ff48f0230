// Older state files from this build's.
#include "tests/support/state_versions.h"

#include <stdint.h>
#include <zlib.h>

// The checksum in the last 4 bytes covers the size field at offset 12, so the size goes in first.
// Both are little-endian: a 1000-byte file stores 980.
void reseal_state(std::string* bytes) {
  uint32_t payload = uint32_t(bytes->size() - 16 - 4);
  for (int i = 0; i < 4; ++i) (*bytes)[12 + i] = char(payload >> (8 * i));
  size_t body = bytes->size() - 4;
  uint32_t crc = uint32_t(
      crc32(0, reinterpret_cast<const Bytef*>(bytes->data()), uInt(body)));
  for (int i = 0; i < 4; ++i) (*bytes)[body + i] = char(crc >> (8 * i));
}

std::string state_as_version_2(std::string bytes) {
  bytes.erase(kStatePaletteAt, kStatePaletteBytes);
  // The version byte is under the checksum, so resealing comes last.
  bytes[8] = 2;
  reseal_state(&bytes);
  return bytes;
}
