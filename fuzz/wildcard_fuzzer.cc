// SPDX-License-Identifier: Apache-2.0
// Compares WildcardMatch with a plain reference matcher.
//
// The first byte gives the length of the name: its low 7 bits, times 8
// when its high bit is set, so that names reach past the 512 bytes of a
// stretch between stars that WildcardMatch searches bit-parallel. The name
// follows (cut short when the input is), then the pattern. Pairs whose
// lengths multiply to more than kCompared are matched but not compared, so
// that the reference, which takes time in proportion to that product, keeps
// the runs fast.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/reference_wildcard.h"
#include "wildcard/wildcard.h"

namespace {

constexpr std::size_t kCompared = std::size_t{1} << 19;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t length = (data[0] & 0x7Fu) * ((data[0] & 0x80u) != 0 ? 8 : 1);
  const std::size_t split = length < rest.size() ? length : rest.size();
  const std::string_view name = rest.substr(0, split);
  const std::string_view pattern = rest.substr(split);
  const bool matched = m2order::WildcardMatch(name, pattern);
  if (name.size() * pattern.size() <= kCompared &&
      matched != m2order::test::ReferenceMatchOnce(name, pattern)) {
    __builtin_trap();
  }
  return 0;
}
