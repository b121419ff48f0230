// The CRC-32 that seals a state file: zlib's (the reflected polynomial
// 04C11DB7h, as in gzip and PNG), whose values existing files hold.
#ifndef PLATFORM_HOST_STORAGE_STATE_CHECKSUM_H_
#define PLATFORM_HOST_STORAGE_STATE_CHECKSUM_H_

#include <stddef.h>
#include <stdint.h>

// The CRC-32 of `count` more bytes after those whose CRC-32 is `crc` (0
// for none), the value zlib's crc32(crc, bytes, count) gives, so that a
// file written from several pieces is checksummed piece by piece. Where
// the CPU has carry-less multiplication it folds 64 bytes a step, several
// times as fast as zlib's tables; elsewhere it is zlib's.
uint32_t state_checksum(uint32_t crc, const uint8_t* bytes, size_t count);

#endif  // PLATFORM_HOST_STORAGE_STATE_CHECKSUM_H_
