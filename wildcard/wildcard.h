// SPDX-License-Identifier: Apache-2.0
// Matching of file names against redirection patterns.
#ifndef M2ORDER_WILDCARD_WILDCARD_H_
#define M2ORDER_WILDCARD_WILDCARD_H_

#include <string_view>

namespace m2order {

// True when `name` matches `pattern`: "*" in the pattern stands for any run
// of characters (the empty run included), "?" for exactly one character, and
// every other pattern byte for itself, with the letters a-z folded onto A-Z
// and every other byte (0x80-0xFF included) compared exactly. Characters of
// the name are never special. Pure; allocates nothing; time at most
// proportional to the product of the two lengths.
bool WildcardMatch(std::string_view name, std::string_view pattern);

// A byte as WildcardMatch compares it: the letters a-z folded onto A-Z,
// every other byte as it is.
constexpr unsigned char FoldedForMatch(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

}  // namespace m2order

#endif  // M2ORDER_WILDCARD_WILDCARD_H_
