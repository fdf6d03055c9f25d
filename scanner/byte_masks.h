// SPDX-License-Identifier: Apache-2.0
// Bit masks over a window of source bytes. The scanner passes over comments
// and directives a window at a time, jumping from one byte that may matter
// to the next instead of looking at every byte.
#ifndef M2ORDER_SCANNER_BYTE_MASKS_H_
#define M2ORDER_SCANNER_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace m2order {

// The bytes of a window: one bit of a mask each.
inline constexpr std::size_t kWindowSize = 64;

// Bit i of each mask stands for byte i of the window.
struct ByteMasks {
  std::uint64_t stars = 0;     // "*", which every comment and pragma mark holds
  std::uint64_t lineEnds = 0;  // LF, and NUL, which ends the text of its line

  bool operator==(const ByteMasks&) const = default;
};

// The masks of the kWindowSize bytes at `bytes`, a byte at a time: the
// definition, and the masks on targets without SSE2.
inline ByteMasks MaskBytesPlain(const char* bytes) {
  ByteMasks masks;
  for (std::size_t i = 0; i < kWindowSize; ++i) {
    masks.stars |= std::uint64_t{bytes[i] == '*'} << i;
    masks.lineEnds |= std::uint64_t{bytes[i] == '\n' || bytes[i] == '\0'} << i;
  }
  return masks;
}

#if defined(__SSE2__)
// The same, 16 bytes at a time. SSE2 is there on every x86-64 target.
inline ByteMasks MaskBytesSse2(const char* bytes) {
  const __m128i star = _mm_set1_epi8('*');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  ByteMasks masks;
  for (std::size_t i = 0; i < kWindowSize; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul));
    masks.stars |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, star)))} << i;
    masks.lineEnds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ends))} << i;
  }
  return masks;
}
#endif

// The masks the scanner works with.
inline ByteMasks MaskBytes(const char* bytes) {
#if defined(__SSE2__)
  return MaskBytesSse2(bytes);
#else
  return MaskBytesPlain(bytes);
#endif
}

}  // namespace m2order

#endif  // M2ORDER_SCANNER_BYTE_MASKS_H_
