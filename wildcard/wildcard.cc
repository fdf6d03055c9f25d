// SPDX-License-Identifier: Apache-2.0
#include "wildcard/wildcard.h"

#include <cstddef>

namespace m2order {

namespace {

// Compares through unsigned char so that bytes 0x80-0xFF stay distinct from
// everything else whatever the signedness of char.
unsigned char Folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x61 && byte <= 0x7A ? static_cast<unsigned char>(byte - 0x20) : byte;
}

// True when `pattern`, which holds no "*", matches `name` character by character.
bool MatchesPlain(std::string_view name, std::string_view pattern) {
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] != '?' && Folded(pattern[i]) != Folded(name[i])) return false;
  }
  return true;
}

}  // namespace

bool WildcardMatch(std::string_view name, std::string_view pattern) {
  // What follows the last "*" can only match the end of the name: settle it
  // first, so that a long last segment is compared once rather than at every
  // position the scan below would try it.
  const std::size_t lastStar = pattern.rfind('*');
  if (lastStar == std::string_view::npos) return MatchesPlain(name, pattern);
  const std::size_t tail = pattern.size() - lastStar - 1;
  if (tail > name.size() ||
      !MatchesPlain(name.substr(name.size() - tail), pattern.substr(lastStar + 1))) {
    return false;
  }
  name.remove_suffix(tail);
  pattern.remove_suffix(tail);

  // Greedy scan with a single backtrack point: only the most recent "*"
  // matters, because any earlier star can absorb whatever a later retry
  // would have given it. On a mismatch the latest star takes one more name
  // character and the pattern resumes right after it. Each star position is
  // retried at most name.size() times, which bounds the work by the product
  // of the lengths.
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t afterStar = kNoStar;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      ++n;
    } else if (afterStar != kNoStar) {
      p = afterStar;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace m2order
