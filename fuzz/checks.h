// SPDX-License-Identifier: Apache-2.0
// What the fuzz targets check results against.
#ifndef M2ORDER_FUZZ_CHECKS_H_
#define M2ORDER_FUZZ_CHECKS_H_

#include <cstdlib>
#include <string_view>

namespace m2order::fuzz {

// Stops the run, which libFuzzer reports as a crash, unless `condition` holds.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// The scanner's character classes, by ASCII ranges.
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsIdentifierChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// A whole identifier: a letter followed by identifier characters.
inline bool IsIdentifier(std::string_view text) {
  if (text.empty() || !IsLetter(text[0])) return false;
  for (const char c : text) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

}  // namespace m2order::fuzz

#endif  // M2ORDER_FUZZ_CHECKS_H_
