// SPDX-License-Identifier: Apache-2.0
// Compares WildcardMatch with a plain recursive matcher.
//
// The first byte gives the length of the name (taken modulo 13, so at most
// 12); the name follows, then the pattern. Patterns of any length are
// matched, but only those of 12 bytes or fewer are compared, so that the
// reference, exponential at worst, stays fast.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/reference_wildcard.h"
#include "wildcard/wildcard.h"

namespace {

constexpr std::size_t kCompared = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split =
      data[0] % (kCompared + 1) < rest.size() ? data[0] % (kCompared + 1) : rest.size();
  const std::string_view name = rest.substr(0, split);
  const std::string_view pattern = rest.substr(split);
  const bool matched = m2order::WildcardMatch(name, pattern);
  if (pattern.size() <= kCompared && matched != m2order::test::ReferenceMatch(name, pattern))
    __builtin_trap();
  return 0;
}
