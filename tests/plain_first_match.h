// SPDX-License-Identifier: Apache-2.0
// The plain walk that PatternSet::FirstMatch must agree with: each pattern
// tried in turn with WildcardMatch.
#ifndef M2ORDER_TESTS_PLAIN_FIRST_MATCH_H_
#define M2ORDER_TESTS_PLAIN_FIRST_MATCH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wildcard/wildcard.h"

namespace m2order::test {

// The index of the first of `patterns` that `name` matches; patterns.size()
// when none does.
inline std::size_t PlainFirstMatch(const std::vector<std::string>& patterns,
                                   std::string_view name) {
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (WildcardMatch(name, patterns[i])) return i;
  }
  return patterns.size();
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_PLAIN_FIRST_MATCH_H_
