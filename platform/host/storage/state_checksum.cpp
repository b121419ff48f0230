// The state file's CRC-32 by carry-less multiplication: four 128-bit
// lanes folded 64 bytes a step, folded into one, reduced to 64 bits and to
// the CRC by Barrett reduction; the folding constants are powers of x
// modulo the polynomial, in its reflected bit order. The tail of fewer
// than 16 bytes, and CPUs without the instructions, go to zlib.
#include "platform/host/storage/state_checksum.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// The C library's header is C: its _Bool is C++'s bool, which not every
// C++ compiler takes it for.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#endif
#endif

namespace {

uint32_t zlib_crc(uint32_t crc, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    uInt block = count > 0x40000000 ? 0x40000000 : uInt(count);
    crc = uint32_t(crc32(crc, bytes, block));
    bytes += block;
    count -= block;
  }
  return crc;
}

#if defined(__x86_64__)

#define FOLDING __attribute__((target("pclmul,sse4.1")))

FOLDING __m128i load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times the two halves of k, added to `next`: x carried 128 or 512 bits on.
FOLDING __m128i fold_into(__m128i x, __m128i k, __m128i next) {
  __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The CRC register (not inverted) after `count` bytes, a multiple of 16
// and at least 64.
FOLDING uint32_t fold(uint32_t crc, const uint8_t* p, size_t count) {
  const __m128i by_four = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i by_one = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i to_64 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i low_32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  for (p += 64, count -= 64; count >= 64; p += 64, count -= 64) {
    x1 = fold_into(x1, by_four, load(p));
    x2 = fold_into(x2, by_four, load(p + 16));
    x3 = fold_into(x3, by_four, load(p + 32));
    x4 = fold_into(x4, by_four, load(p + 48));
  }
  x1 = fold_into(x1, by_one, x2);
  x1 = fold_into(x1, by_one, x3);
  x1 = fold_into(x1, by_one, x4);
  for (; count >= 16; p += 16, count -= 16) x1 = fold_into(x1, by_one, load(p));
  // 128 bits to 96, to 64, then the Barrett reduction to 32.
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, by_one, 0x10),
                     _mm_srli_si128(x1, 8));
  x1 = _mm_xor_si128(
      _mm_srli_si128(x1, 4),
      _mm_clmulepi64_si128(_mm_and_si128(x1, low_32), to_64, 0x00));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low_32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low_32), barrett, 0x00);
  return uint32_t(_mm_extract_epi32(_mm_xor_si128(t, x1), 1));
}

// From what the C library found at its start where it tells: the
// compiler's own probe is a constructor of every program that links it,
// whose CPUID instructions each trap to the hypervisor in a virtual
// machine (docs/performance.md).
bool can_fold() {
#if defined(CPU_FEATURE_ACTIVE)
  return CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1);
#else
  static const bool can =
      __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
#endif
}

#endif

}  // namespace

uint32_t state_checksum(uint32_t crc, const uint8_t* bytes, size_t count) {
#if defined(__x86_64__)
  if (count >= 64 && can_fold()) {
    size_t folded = count & ~size_t{15};
    crc = ~fold(~crc, bytes, folded);
    bytes += folded;
    count -= folded;
  }
#endif
  return zlib_crc(crc, bytes, count);
}
