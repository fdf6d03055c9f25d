// SPDX-License-Identifier: Apache-2.0
// A plain recursive wildcard matcher, exponential at worst: the definition
// that tests and the wildcard fuzzer compare WildcardMatch with.
#ifndef M2ORDER_TESTS_REFERENCE_WILDCARD_H_
#define M2ORDER_TESTS_REFERENCE_WILDCARD_H_

#include <string_view>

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

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_REFERENCE_WILDCARD_H_
