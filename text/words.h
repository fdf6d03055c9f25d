// SPDX-License-Identifier: Apache-2.0
// Texts read eight bytes at a time: for hashing names and paths and
// comparing them a word at a time.
#ifndef M2ORDER_TEXT_WORDS_H_
#define M2ORDER_TEXT_WORDS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace m2order {

// Eight bytes of `text` from `at` on as one word, for `at` below its size.
// Read word by word, from 0 in steps of eight, a text gives all its bytes
// to its words. A word of
// a text of eight bytes or more is its eight bytes from `at`, the last one
// overlapping the one before rather than running past the end; a shorter
// text gives one word of its bytes in places that depend on its size.
// Texts of one size thus give equal words iff they are equal; where the
// bytes go in a word does not matter.
inline std::uint64_t WordAt(std::string_view text, std::size_t at) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::uint64_t word = 0;
  if (size >= sizeof word) {
    std::memcpy(&word, data + std::min(at, size - sizeof word), sizeof word);
  } else if (size >= sizeof(std::uint32_t)) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, data, sizeof low);
    std::memcpy(&high, data + size - sizeof high, sizeof high);
    word = low | std::uint64_t{high} << 32;
  } else {
    const auto byte = [data](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(data[i])};
    };
    word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  }
  return word;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x80 * kOnes;

// The high bit of each byte of `word` that is `c`, the other bits clear.
constexpr std::uint64_t BytesEqual(std::uint64_t word, char c) {
  // Adding 0x7F to a byte's low seven bits carries into its high bit, and
  // no further, unless they are all 0; a byte equal to `c` leaves `other`
  // 0 there.
  const std::uint64_t other = word ^ (static_cast<unsigned char>(c) * kOnes);
  return ~(((other & ~kHighBits) + ~kHighBits) | other) & kHighBits;
}

// `word` with the ASCII letters in it made lower case, all eight bytes at
// once. Only the 52 ASCII letters fold; bytes from 0x80 up are parts of
// other characters and stay as they are.
inline std::uint64_t FoldWord(std::uint64_t word) {
  // Each byte's low seven bits plus these carry into its high bit, and no
  // further, when they are at least 'A' and more than 'Z' respectively.
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;
  const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = fromA & ~pastZ & ~word & kHighBits;
  return word | (upper >> 2);  // 0x80 >> 2 is the bit that makes 'A' 'a'
}

// `c` folded as FoldWord folds each byte of a word: an ASCII capital made
// lower case, every other byte as it is.
constexpr unsigned char FoldByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// True when `a` and `b` are equal with the ASCII letters of both folded.
inline bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = 0; at < a.size(); at += sizeof(std::uint64_t)) {
    const std::uint64_t x = WordAt(a, at);
    const std::uint64_t y = WordAt(b, at);
    if (x != y && FoldWord(x) != FoldWord(y)) return false;
  }
  return true;
}

// A hash of `text`, eight bytes at a time, each word passed through
// `transform` first.
template <typename Transform>
std::uint64_t HashWords(std::string_view text, Transform transform) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
  std::uint64_t hash = text.size();
  for (std::size_t at = 0; at < text.size(); at += sizeof(std::uint64_t)) {
    hash = (hash ^ transform(WordAt(text, at))) * kMultiplier;
  }
  // The multiplications mix each word into the bits above its own only:
  // one more round spreads them over all 64, so that tables may take a
  // place from any of them.
  hash ^= hash >> 32;
  hash *= 0xd6e8feb86659fd93ull;
  return hash ^ (hash >> 32);
}

// A hash of `text` as it is.
inline std::uint64_t HashWords(std::string_view text) {
  return HashWords(text, [](std::uint64_t word) { return word; });
}

// HashWords for hash tables keyed by text, which it lets be searched with
// a string_view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return HashWords(text); }
};

}  // namespace m2order

#endif  // M2ORDER_TEXT_WORDS_H_
