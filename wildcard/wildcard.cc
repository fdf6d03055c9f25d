// SPDX-License-Identifier: Apache-2.0
#include "wildcard/wildcard.h"

#include <cstddef>

#include "text/words.h"

namespace m2order {

namespace {

// True when `pattern`, which holds no "*", matches `name` character by character.
bool MatchesPlain(std::string_view name, std::string_view pattern) {
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] != '?' && FoldedForMatch(pattern[i]) != FoldedForMatch(name[i])) return false;
  }
  return true;
}

// The first place from `from` on where `segment`, which holds no "*" and is
// not empty, matches `name`; npos when there is none.
std::size_t FindSegment(std::string_view name, std::size_t from, std::string_view segment) {
  const bool plain = segment.find('?') == std::string_view::npos;
  const bool anyFirst = segment[0] == '?';
  const unsigned char first = FoldedForMatch(segment[0]);
  for (std::size_t at = from; segment.size() <= name.size() - at; ++at) {
    if (!anyFirst && FoldedForMatch(name[at]) != first) continue;
    const std::string_view window = name.substr(at, segment.size());
    if (plain ? FoldedEqual(window, segment) : MatchesPlain(window, segment)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool WildcardMatch(std::string_view name, std::string_view pattern) {
  const std::size_t lastStar = pattern.rfind('*');
  if (lastStar == std::string_view::npos) return MatchesPlain(name, pattern);
  // What follows the last "*" can only match the end of the name, and what
  // comes before the first "*" only its start.
  const std::size_t tail = pattern.size() - lastStar - 1;
  if (tail > name.size() ||
      !MatchesPlain(name.substr(name.size() - tail), pattern.substr(lastStar + 1))) {
    return false;
  }
  name.remove_suffix(tail);
  pattern.remove_suffix(tail);
  const std::size_t firstStar = pattern.find('*');
  if (firstStar > name.size() ||
      !MatchesPlain(name.substr(0, firstStar), pattern.substr(0, firstStar))) {
    return false;
  }

  // Each segment between two stars is matched at the first place where it
  // fits after the segment before it: a later place would only leave less
  // of the name to the segments after it, and the last star takes whatever
  // is left. A segment is tried at each place until it fits, which bounds
  // the work by the product of the lengths; it is compared eight bytes at a
  // time when it holds no "?".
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
