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
  // below[j]: the pattern from i + 1 on matches the name from j on; here[j]
  // the same from i on.
  std::vector<char> below(name.size() + 1, 0);
  std::vector<char> here(name.size() + 1, 0);
  below[name.size()] = 1;
  for (std::size_t i = pattern.size(); i-- > 0;) {
    for (std::size_t j = name.size() + 1; j-- > 0;) {
      if (pattern[i] == '*') {
        here[j] = below[j] != 0 || (j < name.size() && here[j + 1] != 0);
      } else {
        here[j] = j < name.size() && (pattern[i] == '?' || SameCharacter(pattern[i], name[j])) &&
                  below[j + 1] != 0;
      }
    }
    below.swap(here);
  }
  return below[0] != 0;
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_REFERENCE_WILDCARD_H_
