// The state file's own CRC-32 gives zlib's value for every length and
// alignment, so that existing state files keep their checksums.
#include <stdint.h>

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
      ASSERT_EQ(state_checksum(at, n), uint32_t(crc32(0, at, uInt(n))))
          << "length " << n << " at offset " << offset;
    }
}

}  // namespace
