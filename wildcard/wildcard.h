// SPDX-License-Identifier: Apache-2.0
// Matching of file names against redirection patterns.
#ifndef M2ORDER_WILDCARD_WILDCARD_H_
#define M2ORDER_WILDCARD_WILDCARD_H_

#include <cstdint>
#include <string_view>

#include "text/words.h"

namespace m2order {

// True when `name` matches `pattern`: "*" in the pattern stands for any run
// of characters (the empty run included), "?" for exactly one character, and
// every other pattern byte for itself, with the letters a-z folded onto A-Z
// and every other byte (0x80-0xFF included) compared exactly. Characters of
// the name are never special. Pure; allocates nothing (its stack takes up
// to 17 KB). Time: one pass over the name for the whole pattern, as each
// stretch between two stars is looked for only after the stretch before
// it, with a word operation per name byte for each 64 bytes of the stretch
// (8 at most), and 2 KB of table set up for each such word of a stretch of
// more than 8 bytes. Bytes of a stretch beyond its first 512, which only a
// longer name than the tool builds can hold, are compared anew at each
// place where the first 512 match.
bool WildcardMatch(std::string_view name, std::string_view pattern);

// A byte as WildcardMatch compares it: with its letter case folded as
// every name of the tool's is (text/words.h).
constexpr unsigned char FoldedForMatch(char c) { return FoldByte(c); }

// 0xFF for each byte of `word` other than "?", 0 for each "?": which bytes
// of eight pattern bytes compare with a name's.
constexpr std::uint64_t NonWildcardBytes(std::uint64_t word) {
  return ((BytesEqual(word, '?') ^ kHighBits) >> 7) * 0xFF;
}

}  // namespace m2order

#endif  // M2ORDER_WILDCARD_WILDCARD_H_
