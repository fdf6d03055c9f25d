// SPDX-License-Identifier: Apache-2.0
// Bit masks over a window of source bytes. The scanner passes over comments
// and directives a window at a time, jumping from one byte that may matter
// to the next instead of looking at every byte.
#ifndef M2ORDER_SCANNER_BYTE_MASKS_H_
#define M2ORDER_SCANNER_BYTE_MASKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace m2order {

// The bytes of a window: one bit of a mask each.
inline constexpr std::size_t kWindowSize = 64;

// Bit i is set where byte i of the kWindowSize bytes at `bytes` is a "*",
// which every comment and pragma mark holds, or an LF. This is the
// definition, a byte at a time, and the mask on targets without SSE2.
inline std::uint64_t StarsAndLineFeedsPlain(const char* bytes) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kWindowSize; ++i) {
    mask |= std::uint64_t{bytes[i] == '*' || bytes[i] == '\n'} << i;
  }
  return mask;
}

#if defined(__SSE2__)
// The same, 16 bytes at a time. SSE2 is there on every x86-64 target.
inline std::uint64_t StarsAndLineFeedsSse2(const char* bytes) {
  const __m128i star = _mm_set1_epi8('*');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kWindowSize; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(v, star), _mm_cmpeq_epi8(v, lf));
    // The mask of 16 bytes has the upper bits clear already.
    mask |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(found))} << i;
  }
  return mask;
}
#endif

// The mask the scanner works with.
inline std::uint64_t StarsAndLineFeeds(const char* bytes) {
#if defined(__SSE2__)
  return StarsAndLineFeedsSse2(bytes);
#else
  return StarsAndLineFeedsPlain(bytes);
#endif
}

// The number of stars in the run that starts at `bytes`, a byte at a time.
inline std::size_t StarRunPlain(const char* bytes) {
  std::size_t length = 0;
  while (bytes[length] == '*') ++length;
  return length;
}

#if defined(__SSE2__)
// The same, 16 bytes at a time: rows of stars above and below comments are
// common. Reads up to 15 bytes past the run.
inline std::size_t StarRunSse2(const char* bytes) {
  const __m128i star = _mm_set1_epi8('*');
  for (std::size_t length = 0;; length += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + length));
    const auto others = static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, star)));
    if ((others & 0xFFFF) != 0) return length + static_cast<std::size_t>(std::countr_zero(others));
  }
}
#endif

// The run length the scanner works with.
inline std::size_t StarRun(const char* bytes) {
#if defined(__SSE2__)
  return StarRunSse2(bytes);
#else
  return StarRunPlain(bytes);
#endif
}

}  // namespace m2order

#endif  // M2ORDER_SCANNER_BYTE_MASKS_H_
