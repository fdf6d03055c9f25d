// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "scanner/scanner.h"
#include "tests/scan.h"

namespace m2order {
namespace {

using test::Scan;

TEST(DirectivesTest, PragmasAndSections) {
  struct Case {
    std::string source, tokens;
  };
  const std::string long64(64, 'x');
  const Case cases[] = {
      // conditional sections are skipped whole, all branches alike
      {"<* IF A *> IMPORT X; <* ELSE *> IMPORT Y; <* END *> Z", "[Z]"},
      {"<* IF A *> <* IF B *> x <* END *> y <* END *> Z", "[Z]"},
      {"<*\nIF x *> A <* END *> B", "[B]"},
      {"<* IF x *> (* <* END *> *) A", "<*><)>[A]"},
      // words after a "<*" inside a section may be further pragmas
      {"<* IF a *> x <* <* END *> IF b *> y <* END *> z <* END *> W", "[W]"},
      {"<* IF a *> <* 7 IF *> <* END *> W", "[W]"},
      // ordinary pragmas
      {"<**> A", "[A]"},
      {"<*  *> A", "[A]"},
      {"<*\n(* c *)\n*> A", "[A]"},
      {"<* OPTION x *> A", "[A]"},
      {"<* ; foo\n bar *> A", "[A]"},
      {"<* X (* *> *) A", "<*><)>[A]"},
      {"<* (* c *> *) X Y *> A", "[A]"},
      {"<* if x *> A <* end *> B", "[A][B]"},
      {"<* IFX *> A <* END *> B", "[A][B]"},
      {"<* END *> A", "[A]"},
      {"<* " + long64 + "IF *> A", "[A]"},
      // "<" and "*" or "*" and ">" split by a line end do not count
      {"<\n* A", "<<><*>[A]"},
      {"<* X *\n> A *> B", "[B]"},
      // unterminated
      {"A <* IF x *> B", "[A]"},
      {"A <* foo B", "[A]"},
      {"A <* IF x *> <* IF y *> B <* END *>", "[A]"},
      // the end-of-text byte where a search starts
      {"<* X\x1A*> A", ""},
      {"<* X\n\x1A*> A", ""},
      {"<* IF x *> A\n\x1A <* END *> B", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Scan(c.source), c.tokens);
  }
}

// Builds `count` copies of `piece`, on lines of at most a few hundred characters.
std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += piece;
    if (i % 50 == 49) text += "\n";
  }
  return text;
}

TEST(DirectivesTest, DeepNesting) {
  constexpr int kDepth = 1000000;
  EXPECT_EQ(Scan(Repeat("<* IF x *>", kDepth) + Repeat("<* END *>", kDepth) + "IMPORT A;"),
            "[IMPORT][A]<;>");
  EXPECT_EQ(Scan(Repeat("<* IF x *>", kDepth) + Repeat("<* END *>", kDepth - 1) + "IMPORT A;"), "");
  EXPECT_EQ(Scan(Repeat("<*", kDepth) + Repeat("*>", kDepth) + " IMPORT A;"), "[IMPORT][A]<;>");
  EXPECT_EQ(Scan(Repeat("<* ", kDepth) + "X *> IMPORT A;"), "");
  EXPECT_EQ(Scan(Repeat("<* ", kDepth) + Repeat("X *> ", kDepth) + "IMPORT A;"), "[IMPORT][A]<;>");
}

}  // namespace
}  // namespace m2order
