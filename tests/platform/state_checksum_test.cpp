// The state file's own CRC-32 gives zlib's value for every length and
// alignment, so that existing state files keep their checksums.
#include <stdint.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/host/storage/state_checksum.h"

namespace {

TEST(StateChecksum, GivesZlibsValueForEveryLengthAndAlignment) {
  std::vector<uint8_t> bytes(1 << 20);
  uint32_t seed = 7;
  for (uint8_t& b : bytes)
    b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t n :
       {size_t{4095}, size_t{4096}, size_t{166452}, bytes.size() - 16})
    lengths.push_back(n);
  for (size_t offset = 0; offset < 16; ++offset)
    for (size_t n : lengths) {
      const uint8_t* at = bytes.data() + offset;
      ASSERT_EQ(state_checksum(0, at, n), uint32_t(crc32(0, at, uInt(n))))
          << "length " << n << " at offset " << offset;
    }
}

// A file written from pieces is checksummed piece by piece: a CRC carried
// on over any split gives the whole's.
TEST(StateChecksum, CarriedOverPiecesGivesTheWholesValue) {
  std::vector<uint8_t> bytes(3 * 4096 + 2477);
  uint32_t seed = 11;
  for (uint8_t& b : bytes)
    b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
  const uint32_t whole = uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
  for (size_t first : {size_t{0}, size_t{1}, size_t{63}, size_t{64},
                       size_t{2477}, size_t{4096}, bytes.size()})
    for (size_t second : {size_t{0}, size_t{15}, size_t{4096}}) {
      size_t middle = std::min(second, bytes.size() - first);
      uint32_t crc = state_checksum(0, bytes.data(), first);
      crc = state_checksum(crc, bytes.data() + first, middle);
      crc = state_checksum(crc, bytes.data() + first + middle,
                           bytes.size() - first - middle);
      EXPECT_EQ(crc, whole) << "split at " << first << " and " << middle;
    }
}

}  // namespace
