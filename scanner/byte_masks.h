// SPDX-License-Identifier: Apache-2.0
// Bit masks over a window of source bytes. The scanner passes over comments
// and directives a window at a time, jumping from one byte that may matter
// to the next instead of looking at every byte; it measures runs of stars
// and identifiers, and the stretches PassTo passes, 16 bytes at a time.
#ifndef M2ORDER_SCANNER_BYTE_MASKS_H_
#define M2ORDER_SCANNER_BYTE_MASKS_H_

#include <array>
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
  // "*" is 0x2A and LF 0x0A: with bit 5 set, they and no other byte are "*".
  static_assert(('*' | 0x20) == '*' && ('\n' | 0x20) == '*');
  const __m128i bit5 = _mm_set1_epi8(0x20);
  const __m128i star = _mm_set1_epi8('*');
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kWindowSize; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i found = _mm_cmpeq_epi8(_mm_or_si128(v, bit5), star);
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

// Stands at the start of the line once the text is exhausted. The same byte
// met in a source where a token could start ends the text as well.
inline constexpr char kEndOfText = '\x1a';

// Where passing tokens up to `token` must look closer: the NUL that ends a
// line's text, "(" of "(*", "<" of "<*", and kEndOfText.
constexpr bool IsPassStop(char c, char token) {
  return c == token || c == '\0' || c == '(' || c == '<' || c == kEndOfText;
}

// The number of bytes from `bytes` on before the first that IsPassStop,
// a byte at a time. A NUL must end the bytes.
inline std::size_t PassStopPlain(const char* bytes, char token) {
  std::size_t length = 0;
  while (!IsPassStop(bytes[length], token)) ++length;
  return length;
}

#if defined(__SSE2__)
// The same, 16 bytes at a time. Reads up to 15 bytes past the stop.
inline std::size_t PassStopSse2(const char* bytes, char token) {
  const auto equal = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  for (std::size_t length = 0;; length += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + length));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(equal(v, token), equal(v, '\0')),
        _mm_or_si128(_mm_or_si128(equal(v, '('), equal(v, '<')), equal(v, kEndOfText)));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(stops));
    if (found != 0) return length + static_cast<std::size_t>(std::countr_zero(found));
  }
}
#endif

// The stop the scanner works with.
inline std::size_t PassStop(const char* bytes, char token) {
#if defined(__SSE2__)
  return PassStopSse2(bytes, token);
#else
  return PassStopPlain(bytes, token);
#endif
}

// What an identifier is made of, by explicit ranges: the locale must not
// change it, and bytes from 0x80 up belong to no class. It starts with a
// letter.
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsIdentifierChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// IsIdentifierChar by byte value: one test a byte where there is no SSE2.
inline constexpr std::array<bool, 256> kIdentifierChars = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = IsIdentifierChar(static_cast<char>(byte));
  return table;
}();

// The number of identifier characters from `bytes` on, a byte at a time.
// The run must end before the bytes do.
inline std::size_t IdentifierRunPlain(const char* bytes) {
  std::size_t length = 0;
  while (kIdentifierChars[static_cast<unsigned char>(bytes[length])]) ++length;
  return length;
}

#if defined(__SSE2__)
// The same, 16 bytes at a time: most names are measured in one step. Reads
// up to 15 bytes past the run.
inline std::size_t IdentifierRunSse2(const char* bytes) {
  // A range test in one signed compare: adding 0x80 - low moves low..high
  // to the bottom of the signed bytes.
  const auto below = [](__m128i v, char low, int count) {
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - low))),
                          _mm_set1_epi8(static_cast<char>(0x80 + count)));
  };
  for (std::size_t length = 0;; length += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + length));
    // Setting bit 5 makes capitals small letters and moves no other byte
    // into a..z.
    const __m128i letters = below(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
    const __m128i others = _mm_or_si128(
        below(v, '0', 10),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$'))));
    const auto outside =
        static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_or_si128(letters, others))) & 0xFFFF;
    if (outside != 0) return length + static_cast<std::size_t>(std::countr_zero(outside));
  }
}
#endif

// The identifier run the scanner works with.
inline std::size_t IdentifierRun(const char* bytes) {
#if defined(__SSE2__)
  return IdentifierRunSse2(bytes);
#else
  return IdentifierRunPlain(bytes);
#endif
}

}  // namespace m2order

#endif  // M2ORDER_SCANNER_BYTE_MASKS_H_
