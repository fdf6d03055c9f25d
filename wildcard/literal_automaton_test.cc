// SPDX-License-Identifier: Apache-2.0
#include "wildcard/literal_automaton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Quoted;

// Byte j lands in bits 56-8j to 63-8j, so "AB" gives 0x4142000000000000 with length 2. The length
// tells "A" from "A\0", whose bytes are equal. `text` must have at most 8 bytes, or the shift
// would go below 0.
LiteralAutomaton::Literal Packed(std::string_view text) {
  std::uint64_t bytes = 0;
  for (std::size_t j = 0; j < text.size(); ++j) {
    // Without the unsigned cast, a negative char such as '\xe4' would be sign-extended and set the
    // bits of the bytes before it.
    bytes |= std::uint64_t{static_cast<unsigned char>(text[j])} << (56 - 8 * j);
  }
  return {bytes, text.size()};
}

std::string Folded(std::string_view text) {
  std::string folded;
  for (const char c : text) folded += static_cast<char>(FoldedForMatch(c));
  return folded;
}

// The literals that end at each byte of `text`, longest first, by a plain
// comparison of every literal at every place.
std::vector<std::size_t> PlainMatches(const std::vector<std::string>& literals,
                                      std::string_view text) {
  const std::string folded = Folded(text);
  std::vector<std::size_t> found;
  for (std::size_t end = 1; end <= folded.size(); ++end) {
    std::vector<std::pair<std::size_t, std::size_t>> here;  // (-length, literal)
    for (std::size_t k = 0; k < literals.size(); ++k) {
      const std::string& literal = literals[k];
      // The size test comes first, as `end - literal.size()` would wrap for a literal longer than
      // the text read so far.
      if (literal.size() <= end &&
          folded.compare(end - literal.size(), literal.size(), literal) == 0) {
        here.emplace_back(literal.size(), k);
      }
    }
    // Distinct literals that end at one byte differ in length, so there are no ties and the order
    // is fully determined.
    std::sort(here.begin(), here.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [length, k] : here) found.push_back(k);
  }
  return found;
}

TEST(LiteralAutomatonTest, FindsEveryLiteralAtEveryEnd) {
  // Literals over few bytes, so that they overlap, nest and share prefixes
  // and suffixes; NUL and a high byte among them; texts in both cases.
  static constexpr char kBytes[] = {'A', 'B', 'C', '\0', '\xe4'};
  std::mt19937 random(20261217);
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 300; ++round) {
    std::set<std::string> distinct;
    const std::size_t count = 1 + below(round % 10 == 0 ? 400 : 12);
    // Build requires distinct literals: the set drops repeats, and the loop draws until `count`
    // are left.
    while (distinct.size() < count) {
      std::string literal(1 + below(LiteralAutomaton::kMaxLength), ' ');
      for (char& c : literal) c = kBytes[below(sizeof kBytes)];
      distinct.insert(literal);
    }
    // A literal's index here is the number that both Build and PlainMatches report it by.
    const std::vector<std::string> literals(distinct.begin(), distinct.end());
    std::vector<LiteralAutomaton::Literal> packed;
    for (const std::string& literal : literals) packed.push_back(Packed(literal));
    LiteralAutomaton automaton;
    automaton.Build(packed);
    for (int n = 0; n < 10; ++n) {
      std::string text(below(40), ' ');
      // The string holds nine bytes before its terminator, the NUL among them, so below(9) reaches
      // each of them and not the terminator.
      for (char& c : text) c = "ABCabc\0\xe4\xc4"[below(9)];
      std::vector<std::size_t> found;
      automaton.ForEachMatch(text, [&](std::uint32_t k) { found.push_back(k); });
      // Comparing whole vectors checks order and repeats as well as which literals are found.
      ASSERT_EQ(found, PlainMatches(literals, text)) << Quoted(text);
    }
  }
}

TEST(LiteralAutomatonTest, NoLiterals) {
  LiteralAutomaton automaton;
  // With no states the table still gets one slot, left free, and each byte read stays at the root.
  automaton.Build({});
  std::size_t found = 0;
  automaton.ForEachMatch("anything", [&](std::uint32_t) { ++found; });
  EXPECT_EQ(found, 0u);
}

}  // namespace
}  // namespace m2order
