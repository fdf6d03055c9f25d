// SPDX-License-Identifier: Apache-2.0
#include "scanner/scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "tests/scan.h"

namespace m2order {
namespace {

using test::Scan;

struct Case {
  std::string source;
  std::string tokens;
};

std::string Shown(const std::string& s) {
  std::string shown;
  for (const char c : s) {
    if (c == '\n') {
      shown += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      shown += "\\x" + std::to_string(static_cast<unsigned char>(c));
    } else {
      shown += c;
    }
  }
  return shown.size() > 80 ? shown.substr(0, 80) + "..." : shown;
}

void ExpectScans(const Case* begin, const Case* end, std::size_t limit = 512) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(Shown(c->source));
    EXPECT_EQ(Scan(c->source, limit), c->tokens);
  }
}

TEST(ScannerTest, Tokens) {
  const Case cases[] = {
      {"", ""},
      {"\n \t\n\n  ", ""},
      {"FROM Lib IMPORT x;", "[FROM][Lib][IMPORT][x]<;>"},
      {"a1_$B", "[a1_$B]"},
      {"1_$abc", "<1><_><$>[abc]"},
      {"123", "<1><2><3>"},
      {"x.y,z", "[x]<.>[y]<,>[z]"},
      {"A\r\nB\nC", "[A][B][C]"},
      {"A\rB", "[A]<\\x0D>[B]"},
      {"A\fB\vC", "[A]<\\x0C>[B]<\\x0B>[C]"},
      {"\xC4x\xE4", "<\\xC4>[x]<\\xE4>"},
      {"last\nline", "[last][line]"},
      {std::string("A\0B C\nD", 7), "[A][D]"},
  };
  ExpectScans(std::begin(cases), std::end(cases));
}

TEST(ScannerTest, Comments) {
  const Case cases[] = {
      {"(* a *) X", "[X]"},
      {"(* a (* b *) c *) X", "[X]"},
      {"(* (**) *)X", "[X]"},
      {"(* a\n\n b\n*) X", "[X]"},
      {"(*) X *) Y", "[Y]"},
      {"(* ***) Z", "[Z]"},
      {"*) ( x", "<*><)><(>[x]"},
      {"(\n*) x", "<(><*><)>[x]"},
      {"(* a *\n) still *) X", "[X]"},
      {"A (* open\n to the end", "[A]"},
      {"(* a (* b *) still open", ""},
      {std::string("(* a\0*) B\n*) X", 14), "[X]"},
  };
  ExpectScans(std::begin(cases), std::end(cases));
}

TEST(ScannerTest, EndOfTextMark) {
  const Case cases[] = {
      {"A \x1A B\nC", "[A]"},  {"\x1A", ""},
      {"A\n\x1A\nB", "[A]"},   {"(* \x1A *) B", "[B]"},
      {"(* a\n\x1A *) B", ""}, {"(* a\n\n\x1A *) B", ""},
      {"A\x1A", "[A]"},
  };
  ExpectScans(std::begin(cases), std::end(cases));
}

TEST(ScannerTest, LineLengthAroundBuffer) {
  // The buffer holds lines of up to 1023 characters; a longer line ends the
  // text before it.
  for (const std::size_t length : {1022, 1023, 1024, 1025}) {
    SCOPED_TRACE(length);
    const std::string line = "B" + std::string(length - 1, ' ');
    EXPECT_EQ(Scan("A\n" + line + "\nC"), length <= 1023 ? "[A][B][C]" : "[A]");
  }
}

TEST(ScannerTest, IdentifierCutAtLimit) {
  struct CapCase {
    std::size_t limit;
    std::string source, tokens;
  };
  const std::string letters70(70, 'a');
  const CapCase cases[] = {
      {2, "abc", "[ab][c]"},
      {2, "ab1", "[ab]<1>"},
      {2, "a1b", "[a1][b]"},
      {64, letters70, "[" + letters70.substr(0, 64) + "][aaaaaa]"},
      {64, std::string(64, 'x'), "[" + std::string(64, 'x') + "]"},
      {512, std::string(513, 'y'), "[" + std::string(512, 'y') + "][y]"},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + ": " + c.source);
    EXPECT_EQ(Scan(c.source, c.limit), c.tokens);
  }
}

TEST(ScannerTest, EndOfTextRepeats) {
  test::StringSource bytes("A");
  Scanner scanner;
  scanner.Start(bytes);
  EXPECT_TRUE(scanner.Next().isIdentifier);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(scanner.Next().AtEnd());
  EXPECT_EQ(scanner.stop(), ScanStop::kEndOfInput);
}

TEST(ScannerTest, TellsWhyItStopped) {
  struct Case {
    std::string source;
    std::size_t failAt;
    ScanStop stop;
    std::uint32_t stopLine;
    int readError;
  };
  const Case cases[] = {
      {"A\nB", std::string::npos, ScanStop::kEndOfInput, 0, 0},
      {"A\n\n" + std::string(1024, 'x') + "\nB", std::string::npos, ScanStop::kLineTooLong, 3, 0},
      {"A\nB\nC", 3, ScanStop::kReadError, 0, EIO},
      {"A \x1A B", std::string::npos, ScanStop::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 10));
    test::StringSource bytes(c.source, 7, c.failAt);
    Scanner scanner;
    scanner.Start(bytes);
    while (!scanner.Next().AtEnd()) {
    }
    EXPECT_EQ(scanner.stop(), c.stop);
    EXPECT_EQ(scanner.stopLine(), c.stopLine);
    EXPECT_EQ(scanner.readError(), c.readError);
  }
}

TEST(ScannerTest, StartsAfreshOnEachSource) {
  test::StringSource first("(* open comment\n<* IF x *> A");
  test::StringSource second("B");
  Scanner scanner;
  scanner.Start(first);
  EXPECT_TRUE(scanner.Next().AtEnd());
  scanner.Start(second);
  EXPECT_EQ(scanner.Next().text, "B");
  EXPECT_EQ(scanner.stop(), ScanStop::kNone);
}

TEST(ScannerTest, DeeplyNestedComments) {
  constexpr int kDepth = 1000000;
  std::string source;
  for (int i = 0; i < kDepth; ++i) source += (i % 400 == 399) ? "(*\n" : "(*";
  for (int i = 0; i < kDepth; ++i) source += (i % 400 == 399) ? "*)\n" : "*)";
  EXPECT_EQ(Scan(source + " IMPORT A;"), "[IMPORT][A]<;>");
  EXPECT_EQ(Scan(source.substr(0, source.size() - 2) + " IMPORT A;"), "");
}

}  // namespace
}  // namespace m2order
