// SPDX-License-Identifier: Apache-2.0
// Compares PatternSet::FirstMatch with the plain walk over the same patterns.
//
// Every line (split at LF) is a pattern. The names looked up are made from up
// to kSources of the lines, spread over the input: each line as it is, and as
// a name it is likely to match (stars dropped, "?" read as "Q", every other
// byte kept) in its own letter case and with a-z and A-Z swapped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/plain_first_match.h"
#include "wildcard/pattern_set.h"

namespace {

constexpr std::size_t kSources = 12;

std::string Instantiated(std::string_view pattern, bool swapCase) {
  std::string name;
  for (const char c : pattern) {
    if (c == '*') continue;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    name += c == '?' ? 'Q' : swapCase && letter ? static_cast<char>(c ^ 0x20) : c;
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> patterns;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    patterns.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  m2order::PatternSet set;
  for (const std::string& pattern : patterns) set.Add(pattern);
  set.Finish();

  const std::size_t step = patterns.size() / kSources + 1;
  for (std::size_t i = 0; i < patterns.size(); i += step) {
    for (const std::string& name :
         {patterns[i], Instantiated(patterns[i], false), Instantiated(patterns[i], true)}) {
      if (set.FirstMatch(name) != m2order::test::PlainFirstMatch(patterns, name)) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
