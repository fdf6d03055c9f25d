// SPDX-License-Identifier: Apache-2.0
#include "wildcard/wildcard.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/words.h"

// The pattern is matched as its head (before the first star), its tail
// (after the last star) and the segments between stars. Head and tail can
// only match the ends of the name. Each segment is matched at the first
// place where it fits after the segment before it: a later place would only
// leave less of the name to the segments after it, and the last star takes
// whatever is left. So no place is ever tried twice, and a try costs one
// pass over the name, whatever the pattern:
//
// - a segment of up to eight bytes is compared with the name at each place
//   as one word;
// - a longer one is searched for bit-parallel (shift-and): one bit for each
//   of its bytes, set while the bytes up to it match the name up to the
//   place read, all of them moved on by one shift per name byte. Its first
//   kParallelBytes bytes are searched so, and any bytes after them are
//   compared a word at a time where those match; segments that long can
//   only fit names longer than any file name the tool builds.
namespace m2order {

namespace {

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
// Most words of bits a segment is searched with; each word takes 2 KB of
// masks on the stack.
constexpr std::size_t kParallelWords = 8;
constexpr std::size_t kParallelBytes = 64 * kParallelWords;

// MatchesAt for a segment of a word or more, a word at a time.
bool MatchesWordByWord(std::string_view window, std::string_view segment) {
  for (std::size_t at = 0; at < segment.size(); at += kWordBytes) {
    const std::uint64_t name = WordAt(window, at);
    const std::uint64_t pattern = WordAt(segment, at);
    if (name != pattern &&
        ((FoldWord(name) ^ FoldWord(pattern)) & NonWildcardBytes(pattern)) != 0) {
      return false;
    }
  }
  return true;
}

// True when `segment`, which holds no "*", matches `window`, of its size.
// Most tries fail at the first byte, which is compared on its own first.
inline bool MatchesAt(std::string_view window, std::string_view segment) {
  if (segment.empty()) return true;
  if (segment[0] != '?' && FoldedForMatch(segment[0]) != FoldedForMatch(window[0])) return false;
  if (segment.size() >= kWordBytes) return MatchesWordByWord(window, segment);
  for (std::size_t i = 1; i < segment.size(); ++i) {
    if (segment[i] != '?' && FoldedForMatch(segment[i]) != FoldedForMatch(window[i])) return false;
  }
  return true;
}

// The first place from `from` on where `segment`, of one to eight bytes,
// matches `name`; npos when there is none.
std::size_t FindShort(std::string_view name, std::size_t from, std::string_view segment) {
  const bool anyFirst = segment[0] == '?';
  const unsigned char first = FoldedForMatch(segment[0]);
  for (std::size_t at = from; segment.size() <= name.size() - at; ++at) {
    if (!anyFirst && FoldedForMatch(name[at]) != first) continue;
    if (MatchesAt(name.substr(at, segment.size()), segment)) return at;
  }
  return std::string_view::npos;
}

// As FindShort, for a segment of more than eight bytes. Never inlined: its
// masks would make every call of WildcardMatch set 16 KB of stack aside.
[[gnu::noinline]] std::size_t FindLong(std::string_view name, std::size_t from,
                                       std::string_view segment) {
  const std::string_view head = segment.substr(0, kParallelBytes);
  const std::string_view rest = segment.substr(head.size());
  const std::size_t words = (head.size() + 63) / 64;

  // masks[c * words + w]: bit i set when head byte 64w + i matches byte c.
  std::array<std::uint64_t, kParallelWords> anyByte{};
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '?') anyByte[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  std::array<std::uint64_t, 256 * kParallelWords> masks;
  for (std::size_t row = 0; row < 256 * words; row += words) {
    for (std::size_t w = 0; w < words; ++w) masks[row + w] = anyByte[w];
  }
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '?') continue;
    const unsigned char c = FoldedForMatch(head[i]);
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    masks[c * words + i / 64] |= bit;
    if (c >= 'a' && c <= 'z') masks[(c - ('a' - 'A')) * words + i / 64] |= bit;
  }

  // matched, bit i of word w: head bytes 0 to 64w + i match the name bytes
  // that end at `end`.
  std::array<std::uint64_t, kParallelWords> matched{};
  const std::uint64_t whole = std::uint64_t{1} << ((head.size() - 1) % 64);
  for (std::size_t end = from; end < name.size() - rest.size(); ++end) {
    const std::uint64_t* row = &masks[static_cast<unsigned char>(name[end]) * words];
    std::uint64_t carry = 1;  // the head starts anew at every place
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t out = matched[w] >> 63;
      matched[w] = ((matched[w] << 1) | carry) & row[w];
      carry = out;
    }
    if ((matched[words - 1] & whole) != 0 && MatchesAt(name.substr(end + 1, rest.size()), rest)) {
      return end + 1 - head.size();
    }
  }
  return std::string_view::npos;
}

// The first place from `from` on where `segment`, which holds no "*" and is
// not empty, matches `name`; npos when there is none.
std::size_t FindSegment(std::string_view name, std::size_t from, std::string_view segment) {
  if (segment.size() > name.size() - from) return std::string_view::npos;
  return segment.size() <= kWordBytes ? FindShort(name, from, segment)
                                      : FindLong(name, from, segment);
}

}  // namespace

bool WildcardMatch(std::string_view name, std::string_view pattern) {
  const std::size_t lastStar = pattern.rfind('*');
  if (lastStar == std::string_view::npos) {
    return name.size() == pattern.size() && MatchesAt(name, pattern);
  }
  const std::size_t tail = pattern.size() - lastStar - 1;
  if (tail > name.size() ||
      !MatchesAt(name.substr(name.size() - tail), pattern.substr(lastStar + 1))) {
    return false;
  }
  name.remove_suffix(tail);
  pattern.remove_suffix(tail);
  const std::size_t firstStar = pattern.find('*');
  if (firstStar > name.size() ||
      !MatchesAt(name.substr(0, firstStar), pattern.substr(0, firstStar))) {
    return false;
  }

  std::size_t n = firstStar;
  for (std::size_t star = firstStar; star != lastStar;) {
    const std::size_t next = pattern.find('*', star + 1);
    const std::string_view segment = pattern.substr(star + 1, next - star - 1);
    star = next;
    if (segment.empty()) continue;
    const std::size_t at = FindSegment(name, n, segment);
    if (at == std::string_view::npos) return false;
    n = at + segment.size();
  }
  return true;
}

}  // namespace m2order
