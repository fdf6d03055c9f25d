// SPDX-License-Identifier: Apache-2.0
// A plain recursive wildcard matcher, exponential at worst: the definition
// that tests and the wildcard fuzzer compare WildcardMatch with.
#ifndef M2ORDER_TESTS_REFERENCE_WILDCARD_H_
#define M2ORDER_TESTS_REFERENCE_WILDCARD_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace m2order::test {

inline bool SameCharacter(char a, char b) {
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return a == b || (isLetter(a) && isLetter(b) && (a ^ 0x20) == b);
}

inline bool ReferenceMatch(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    return ReferenceMatch(name, pattern.substr(1)) ||
           (!name.empty() && ReferenceMatch(name.substr(1), pattern));
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && !SameCharacter(pattern[0], name[0])) return false;
  return ReferenceMatch(name.substr(1), pattern.substr(1));
}

// ReferenceMatch worked out once for each pair of a name suffix and a
// pattern suffix, by the same rules: for texts too long for the recursion.
inline bool ReferenceMatchOnce(std::string_view name, std::string_view pattern) {
  // matches[i * (name.size() + 1) + j]: pattern from i on matches name from j on.
  const std::size_t row = name.size() + 1;
  std::vector<char> matches((pattern.size() + 1) * row, 0);
  matches[pattern.size() * row + name.size()] = 1;
  for (std::size_t i = pattern.size(); i-- > 0;) {
    for (std::size_t j = name.size() + 1; j-- > 0;) {
      bool match;
      if (pattern[i] == '*') {
        match =
            matches[(i + 1) * row + j] != 0 || (j < name.size() && matches[i * row + j + 1] != 0);
      } else {
        match = j < name.size() && (pattern[i] == '?' || SameCharacter(pattern[i], name[j])) &&
                matches[(i + 1) * row + j + 1] != 0;
      }
      matches[i * row + j] = match ? 1 : 0;
    }
  }
  return matches[0] != 0;
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_REFERENCE_WILDCARD_H_
