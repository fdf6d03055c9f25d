#include "wildcard/wildcard.h"

#include <cstddef>

namespace m2order {

namespace {

// Compares through unsigned char so that bytes 0x80-0xFF stay distinct from
// everything else whatever the signedness of char.
unsigned char Folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x61 && byte <= 0x7A ? static_cast<unsigned char>(byte - 0x20) : byte;
}

}  // namespace

bool WildcardMatch(std::string_view name, std::string_view pattern) {
  // Greedy scan with a single backtrack point: only the most recent "*"
  // matters, because any earlier star can absorb whatever a later retry
  // would have given it. On a mismatch the latest star takes one more name
  // character and the pattern resumes right after it. Each star position is
  // retried at most name.size() times, which bounds the work by the product
  // of the lengths.
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t afterStar = kNoStar;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      ++n;
    } else if (afterStar != kNoStar) {
      p = afterStar;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace m2order
