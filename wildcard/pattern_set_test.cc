#include "wildcard/pattern_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "wildcard/wildcard.h"

namespace m2order {
namespace {

// The first pattern `name` matches, by trying every pattern in order.
std::size_t FirstMatchByTrying(const PatternSet& set, std::string_view name) {
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (WildcardMatch(name, set.pattern(i))) return i;
  }
  return set.size();
}

PatternSet Compiled(const std::vector<std::string>& patterns) {
  PatternSet set;
  for (const std::string& pattern : patterns) set.Add(pattern);
  set.Finish();
  return set;
}

TEST(PatternSetTest, FindsTheFirstMatchingPattern) {
  struct Case {
    std::vector<std::string> patterns;
    std::string name;
    std::size_t expected;  // the number of patterns when none matches
  };
  const Case cases[] = {
      {{"Bar*", "foo.MOD", "*"}, "FOO.mod", 1},
      {{"*.DEF", "*o.mOD", "*"}, "Foo.MOD", 1},
      {{"F?X*", "F?O*", "*"}, "foo", 1},
      {{"AB*BA", "*"}, "ABA", 1},
      {{"abc", "*"}, "ab", 1},
      {{"*", "A*"}, "Ax", 0},
      {{"A*", "*x", "*"}, "Bx", 1},
      {{"*x", "A*"}, "Ax", 0},
      {{"?", "*?", "A*"}, "AB", 1},
      {{"\xe4*", "*"}, "\xc4x", 1},
      {{"[*", "*]", "@*"}, "{x}", 3},
      {{"a*", "b*"}, "", 2},
      {{"a*", "", "*"}, "", 1},
      {{}, "x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.patterns) + " for " + c.name);
    const PatternSet set = Compiled(c.patterns);
    EXPECT_EQ(set.FirstMatch(c.name), c.expected);
    EXPECT_EQ(FirstMatchByTrying(set, c.name), c.expected);
  }
}

TEST(PatternSetTest, AgreesWithTryingEveryPattern) {
  // Short patterns and names over a few letters in both cases, bytes above
  // 0x7F and wildcards, so that prefixes and suffixes collide often.
  std::mt19937 random(7);
  const auto text = [&random](std::string_view alphabet, std::size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  std::vector<std::string> patterns;
  for (int i = 0; i < 300; ++i) patterns.push_back(text("aAbB.\xe4\xc4*?", 6));
  const PatternSet set = Compiled(patterns);
  for (int i = 0; i < 3000; ++i) {
    const std::string name = text("aAbB.\xe4\xc4", 7);
    ASSERT_EQ(set.FirstMatch(name), FirstMatchByTrying(set, name)) << name;
  }
}

}  // namespace
}  // namespace m2order
