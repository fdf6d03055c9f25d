// SPDX-License-Identifier: Apache-2.0
#include "scanner/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/memory_source.h"
#include "tests/scan.h"

namespace m2order {
namespace {

using test::Scan;
using namespace std::string_literals;

// One source and the text its scan must render to: identifiers stand in "[ ]", other characters in
// "< >". ExpectScans compares the tokens alone. Tests that go through ScanAndStop put the stop
// reason and whatever was left open behind them in the same `tokens` string, so a case written for
// one helper fails with the other.
struct Case {
  std::string source;
  std::string tokens;
};

// Escapes first and cuts afterwards, so the 80 characters are counted in the escaped form. Sources
// here run to hundreds of kilobytes, and a trace must not print them whole.
std::string Shown(const std::string& s) {
  const std::string shown = test::Escaped(s);
  return shown.size() > 80 ? shown.substr(0, 80) + "..." : shown;
}

// What scanning `source` in reads of `chunk` bytes gives: the tokens, then
// why the scanning stopped ("|end", "|mark" for a 0x1A, "|long N", "|error
// E"), then what the end left open ("|comment N", "|pragma N", "|section
// N"). Line numbers are shown less `lineOffset`.
std::string ScanAndStop(Scanner& scanner, const std::string& source, std::size_t chunk,
                        std::size_t failAt = std::string::npos, std::uint32_t lineOffset = 0) {
  test::MemorySource bytes(source, chunk, failAt);
  // The scanner refers to `bytes`, which dies with this call. A scanner handed in by the caller
  // must therefore be started again before it reads on.
  scanner.Start(bytes);
  std::string rendered = test::Tokens(scanner);
  switch (scanner.stop()) {
    // The tokens are drained by now, so a scanner that still gives no stop reason met neither the
    // end of its source, a long line nor an error: the text ended at a 0x1A.
    case ScanStop::kNone:
      rendered += "|mark";
      break;
    case ScanStop::kEndOfInput:
      rendered += "|end";
      break;
    case ScanStop::kLineTooLong:
      rendered += "|long " + std::to_string(scanner.stopLine() - lineOffset);
      break;
    case ScanStop::kReadError:
      rendered += "|error " + std::to_string(scanner.readError());
      break;
  }
  // With nothing left open the reported line may be 0, and taking an offset from it wraps round.
  // That does no harm: the arithmetic is unsigned, and `line` is used only in the cases where
  // something is open.
  const std::string line = std::to_string(scanner.unclosedLine() - lineOffset);
  switch (scanner.unclosed()) {
    case Unclosed::kNone:
      break;
    case Unclosed::kComment:
      rendered += "|comment " + line;
      break;
    case Unclosed::kPragma:
      rendered += "|pragma " + line;
      break;
    case Unclosed::kSection:
      rendered += "|section " + line;
      break;
  }
  return rendered;
}

// Uses a fresh scanner of the default block size, so nothing carries over from one case to the
// next. Tests about what does carry over pass their own scanner to the other overload.
std::string ScanAndStop(const std::string& source, std::size_t chunk,
                        std::size_t failAt = std::string::npos, std::uint32_t lineOffset = 0) {
  Scanner scanner;
  return ScanAndStop(scanner, source, chunk, failAt, lineOffset);
}

void ExpectScans(const Case* begin, const Case* end, std::size_t limit = 512) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(Shown(c->source));
    // EXPECT rather than ASSERT, so that one failing case does not hide those after it; the trace
    // tells which source failed.
    EXPECT_EQ(Scan(c->source, limit), c->tokens);
  }
}

TEST(ScannerTest, Tokens) {
  // The last source needs its length, 7, spelled out, because a string built from a bare literal
  // would stop at the NUL. "B C" after the NUL is dropped while "D" on the next line still comes
  // out.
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
  // In "(*) X *) Y" the star of the opener may not serve a closer as well: the comment runs on to
  // the second "*)" and only Y is left. In "(* a *\n) still *) X" the star and the parenthesis
  // stand on different lines and so close nothing. The last source has 14 bytes, and its first
  // "*)" lies behind a NUL, where it does not count.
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
  // 0x1A ends the text where a token could start, and inside a comment only as the first byte of a
  // line. So "(* \x1A *) B" still gives B, while the same byte at the start of the comment's
  // second line ends everything.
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

TEST(ScannerTest, EveryReadSizeScansAlike) {
  // 1023 characters are the most a line may have. "\r\n" after them adds nothing, since the CR
  // belongs to the line end. A lone "\r" at the end of the source is an ordinary character, the
  // 1024th, and makes the line too long.
  const std::string blanks1023(1023, ' ');
  const std::string blanks1024(1024, ' ');
  const Case cases[] = {
      {"", "|end"},
      {"A\r\nB\rC\n", "[A][B]<\\x0D>[C]|end"},
      {"A\r", "[A]<\\x0D>|end"},
      {"A\0B\nC"s, "[A][C]|end"},
      {"(*\n\0\n*)\0*)\nX"s, "[X]|end"},
      {"(*\n\0 *)\n\0*)\n*) X"s, "[X]|end"},
      {"AB\nCDEFGHIJKLMNOP\nQ", "[AB][CDEFGHIJKLMNOP][Q]|end"},
      {"(* a (* b *)\n*) X (*) Y *)", "[X]|end"},
      {"(*\n*) A", "[A]|end"},
      {"(*\n\x1A x\n*) B", "|mark|comment 1"},
      {"A\n" + blanks1023 + "\r\nB", "[A][B]|end"},
      {"A\n" + blanks1023 + "\r", "[A]|long 2"},
      {"A\n" + blanks1024 + "\nB", "[A]|long 2"},
      {"(*\n" + blanks1023 + "\r\n*) C", "[C]|end"},
      {"(*\n" + blanks1024 + "\r\n*) C", "|long 2|comment 1"},
      {"(*\n" + std::string(5000, '*') + "\n*) C", "|long 2|comment 1"},
      {"A\n\x1A", "[A]|mark"},
      {"(*\n\n\x1A *) B", "|mark|comment 1"},
      {"<* X\n*> A <* IF x *> B\n<* END *> C", "[A][C]|end"},
      {"<* IF x *>\n*<* END *> A", "[A]|end"},
      {"A <* IF x *>\n B <*", "[A]|end|section 1"},
  };
  // Reads of 1 to 7 bytes split marks and CR LF pairs between reads, 1023 to 1025 fall around the
  // line limit, and 1 << 20 is more than a block holds. The expected text is the same for all of
  // them.
  for (const std::size_t chunk : {1, 2, 3, 7, 1023, 1024, 1025, 4096, 65536, 1 << 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(chunk) + ": " + Shown(c.source));
      EXPECT_EQ(ScanAndStop(c.source, chunk), c.tokens);
    }
  }
}

// `size` bytes of blank lines of at most 100 bytes each, LF included.
std::string BlankLines(std::size_t size) {
  std::string text;
  while (text.size() < size) {
    // The last line takes what is left, so the result has exactly `size` bytes: 250 gives lines of
    // 100, 100 and 50 bytes. Inside the loop at least one byte is missing, so the subtraction of
    // the LF cannot go below zero; a single missing byte gives a bare LF.
    text.append(std::min<std::size_t>(100, size - text.size()) - 1, ' ');
    text += '\n';
  }
  return text;
}

TEST(ScannerTest, LinesAcrossBlocks) {
  // The scanner reads 64 KB blocks. Each source is blank lines and then a
  // piece of text, placed so that the first block ends `cut` bytes into the
  // piece, for every cut the piece allows. Line numbers are the piece's own.
  constexpr std::size_t kBlock = 65536;
  const Case pieces[] = {
      {"(* a\nb *) X", "[X]|end"},
      {"(* (* a *)\n*) X (* b", "[X]|end|comment 2"},
      {"Abcdefgh\r\nC", "[Abcdefgh][C]|end"},
      {"AB\rC", "[AB]<\\x0D>[C]|end"},
      {"AB\r", "[AB]<\\x0D>|end"},
      {"A\0B\nC"s, "[A][C]|end"},
      {"(* \0*) \n*) X"s, "[X]|end"},
      {"A\n\x1A B", "[A]|mark"},
      {"(*\n\x1A *) B", "|mark|comment 1"},
      {"<* X\n*> A", "[A]|end"},
      {"<* IF x *>\n A <* END\n*> B", "[B]|end"},
      {"B" + std::string(1022, ' ') + "\r\nC", "[B][C]|end"},
      {"B" + std::string(1023, ' ') + "\nC", "|long 1"},
      {"B" + std::string(1023, ' ') + "\r\nC", "|long 1"},
      {"(*\n" + std::string(1023, 'c') + "\r\n*) C", "[C]|end"},
      {"(*\n" + std::string(1024, 'c') + "\n*) C", "|long 2|comment 1"},
  };
  for (const Case& piece : pieces) {
    const std::size_t size = piece.source.size();
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut <= size; ++cut) {
      // Pieces under 40 bytes are cut everywhere. Longer ones are cut only near the start, at 512,
      // around the line limit and within the last two bytes or at the end. The piece of 1026 bytes
      // thus gets the cuts 0 to 3, 512 and 1021 to 1026, eleven instead of 1027.
      if (size < 40 || cut < 4 || cut == 512 || (cut > 1020 && cut < 1030) || cut + 3 > size) {
        cuts.push_back(cut);
      }
    }
    for (const std::size_t cut : cuts) {
      const std::string blank = BlankLines(kBlock - cut);
      const auto blankLines =
          static_cast<std::uint32_t>(std::count(blank.begin(), blank.end(), '\n'));
      for (const std::size_t chunk : {4096, 1 << 20}) {
        SCOPED_TRACE(std::to_string(cut) + " in, reads of " + std::to_string(chunk) + ": " +
                     Shown(piece.source));
        EXPECT_EQ(ScanAndStop(blank + piece.source, chunk, std::string::npos, blankLines),
                  piece.tokens);
      }
    }
  }
}

TEST(ScannerTest, CommentsAcrossBlocks) {
  const std::string blank = BlankLines(200000);  // 2000 lines
  // 200000 bytes are more than three 64 KB blocks, so the opener has long left the block when the
  // comment ends, and its line must have been remembered. The too-long line is number 2002: one
  // line for "(*", 2000 blank ones, then itself.
  const Case cases[] = {
      {"(*\n" + blank + "*) X", "[X]|end"},
      {"A (*\n" + blank + "(* *) X", "[A]|end|comment 1"},
      {"(*\n" + blank + std::string(1024, '*') + "\n*) X", "|long 2002|comment 1"},
      {"(*\n" + blank + "\x1A *) X", "|mark|comment 1"},
      {"<* IF x *>\n" + blank + "<* END *> X", "[X]|end"},
  };
  for (const std::size_t chunk : {7, 4096, 1 << 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(chunk) + ": " + Shown(c.source));
      EXPECT_EQ(ScanAndStop(c.source, chunk), c.tokens);
    }
  }
}

TEST(ScannerTest, NothingOnALineTooLongCounts) {
  // Comments are passed line after line and a line's length is known only
  // at its end: what a too-long line closes, opens or holds must not count.
  const std::string blanks(1030, ' ');
  // The 1030 blanks alone put a line over the limit, whatever else it holds. A closer on such a
  // line leaves the earlier comment reported as open, as in the first case. An opener on it is not
  // reported at all, as in "(* a *)\n(*", which gives only "|long 2".
  const Case cases[] = {
      {"(*\n*) X" + blanks + "\nY", "|long 2|comment 1"},
      {"(*\n*)" + blanks + "\nY", "|long 2|comment 1"},
      {"(*\n*) (*" + blanks + "\n*) Y", "|long 2|comment 1"},
      {"(*\n(*" + blanks + "*) *) X\n*) Y", "|long 2|comment 1"},
      {"(* a *)\n(*" + blanks + "\n*) Y", "|long 2"},
      {"(* a *)\n(* b *) X" + blanks + "\nY", "|long 2"},
      {"(* a *)\n  (* b *)" + blanks + "\r\nY", "|long 2"},
      {"(* a\n*)\n\n(* b *) X" + blanks + "\nY", "|long 4"},
      {"<* IF x *>\n <* END *> A" + blanks + "\nY", "|long 2|section 1"},
      {"<* X\n *> A" + blanks + "\nY", "|long 2|pragma 1"},
  };
  for (const std::size_t chunk : {7, 1 << 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(chunk) + ": " + Shown(c.source));
      EXPECT_EQ(ScanAndStop(c.source, chunk), c.tokens);
    }
  }
}

TEST(ScannerTest, CommentLinesEndingAnywhereInAChunk) {
  // The lines of a comment are passed by their LFs, which are looked for a
  // chunk of bytes at a time. The comment starts at each offset in a chunk,
  // and its lines' LFs fall at each offset and on the chunks' edges. The
  // line that is too long tells how many lines were counted before it.
  for (std::size_t shift = 0; shift < 130; ++shift) {
    // Lines of 63 characters and an LF take 64 bytes, as do those of 62 with CR LF, so their line
    // ends keep the same offset in every 64 bytes. The neighbouring lengths make that offset
    // drift, and 0 puts the line ends directly behind one another.
    for (const std::size_t length : {0, 1, 15, 62, 63, 64, 65, 127, 1022, 1023}) {
      for (const std::string lineEnd : {"\n", "\r\n"}) {
        std::string comment = std::string(shift, ' ') + "(*\n";
        for (int i = 0; i < 6; ++i) comment += std::string(length, 'c') + lineEnd;
        SCOPED_TRACE(std::to_string(shift) + " then lines of " + std::to_string(length) + ": " +
                     Shown(lineEnd));
        EXPECT_EQ(ScanAndStop(comment + "*) A", 1 << 20), "[A]|end");
        EXPECT_EQ(ScanAndStop(comment + std::string(1024, 'x') + "\n*) A", 1 << 20),
                  "|long 8|comment 1");
      }
    }
  }
}

TEST(ScannerTest, BytesOfAnEarlierSourceStayUnread) {
  // The scanner keeps its block from one source to the next: the line ends
  // and comment marks that an earlier source left behind the end of a
  // shorter one must not count. The LFs of lines passed inside a comment
  // are left as they were.
  const std::string earlier = "(*" + std::string(100, '\n') + "*) Z";
  // Each source is far shorter than the 106 bytes of the earlier one, whose LFs and "*) Z" may
  // still lie behind it. Reading on into them would close the open comment and bring out a Z. The
  // source ending in "\r" has no LF of its own for that CR to join.
  const Case cases[] = {
      {"(*\nabc", "|end|comment 1"},
      {"(*\n", "|end|comment 1"},
      {"A (* b\n c\r", "[A]|end|comment 1"},
      {"<* IF x *>\n", "|end|section 1"},
  };
  Scanner scanner;
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.source));
    // ASSERT, because the check below means something only if the earlier source went through this
    // same scanner to its end.
    ASSERT_EQ(ScanAndStop(scanner, earlier, 1 << 20), "[Z]|end");
    EXPECT_EQ(ScanAndStop(scanner, c.source, 1 << 20), c.tokens);
  }
}

TEST(ScannerTest, IdentifierCutAtLimit) {
  struct CapCase {
    std::size_t limit;
    std::string source, tokens;
  };
  const std::string letters70(70, 'a');
  // What follows a cut is scanned as if it stood alone. The "1" of "ab1" therefore becomes a
  // character token, while the "b" of "a1b" starts a new identifier. A name of exactly the limit
  // leaves no empty rest.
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
  test::MemorySource bytes("A", 7);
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
  // In the sources with 2000 x's the long line starts at byte 2. A failure at 1020 comes after at
  // most 1018 of its characters, too few to call it too long, so the error is reported. At 1500
  // the limit has been passed first. 2010 lies beyond the 2004 bytes of the source.
  const Case cases[] = {
      {"A\nB", std::string::npos, ScanStop::kEndOfInput, 0, 0},
      {"A\n\n" + std::string(1024, 'x') + "\nB", std::string::npos, ScanStop::kLineTooLong, 3, 0},
      {"A\nB\nC", 3, ScanStop::kReadError, 0, EIO},
      // A line is read no further than the limit shows it to be too long:
      // a read error past that is never met.
      {"A\n" + std::string(2000, 'x') + "\nB", 1020, ScanStop::kReadError, 0, EIO},
      {"A\n" + std::string(2000, 'x') + "\nB", 1500, ScanStop::kLineTooLong, 2, 0},
      {"A\n" + std::string(2000, 'x') + "\nB", 2010, ScanStop::kLineTooLong, 2, 0},
      {"A \x1A B", std::string::npos, ScanStop::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 10));
    test::MemorySource bytes(c.source, 7, c.failAt);
    Scanner scanner;
    scanner.Start(bytes);
    while (!scanner.Next().AtEnd()) {
    }
    EXPECT_EQ(scanner.stop(), c.stop);
    EXPECT_EQ(scanner.stopLine(), c.stopLine);
    EXPECT_EQ(scanner.readError(), c.readError);
  }
}

TEST(ScannerTest, EndlessLineIsReadOnlyUpToTheLimit) {
  // None of these bytes ever ends the line. The NUL ends its text but not its length, and a CR
  // counts as a character as long as no LF follows it.
  for (const char byte : {'x', '\0', '*', '\r'}) {
    SCOPED_TRACE(test::Quoted(std::string(1, byte)));
    test::EndlessSource source(byte);
    Scanner scanner;
    scanner.Start(source);
    // The very first call gives the end: not even the x's already read come out, since a line
    // yields tokens only once its length is known to fit.
    EXPECT_TRUE(scanner.Next().AtEnd());
    EXPECT_EQ(scanner.stop(), ScanStop::kLineTooLong);
    EXPECT_EQ(scanner.stopLine(), 1u);
    EXPECT_LE(source.delivered, 65536u);
  }
}

TEST(ScannerTest, PassToStopsRightAfterTheNextTokenOnly) {
  struct Case {
    std::string source;
    bool passed;
    std::string after;  // the tokens after it
  };
  const Case cases[] = {
      {"MODULE M; IMPORT A;", true, "[IMPORT][A]<;>"},
      {"A\n  B\n;C", true, "[C]"},
      {"A (b) < c*) ; D", true, "[D]"},
      {"(* ; *) A ; B", true, "[B]"},
      {"<* ASSIGN (x; y) *> A; B", true, "[B]"},
      {"<* IF x *> ; <* ELSE *> ; <* END *> A; B", true, "[B]"},
      {"A\0; B\n; C"s, true, "[C]"},
      {"A \x1A ; B", false, ""},
      {"A B", false, ""},
      {"A (* ;", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.source));
    test::MemorySource bytes(c.source, 3);
    Scanner scanner;
    scanner.Start(bytes);
    EXPECT_EQ(scanner.PassTo(';'), c.passed);
    // Checked after a failed pass too: the scanner must then stay at the end of the text and give
    // no more tokens.
    EXPECT_EQ(test::Tokens(scanner), c.after);
  }
}

TEST(ScannerTest, StartsAfreshOnEachSource) {
  test::MemorySource first("(* open comment\n<* IF x *> A", 7);
  test::MemorySource second("B", 7);
  Scanner scanner;
  scanner.Start(first);
  EXPECT_TRUE(scanner.Next().AtEnd());
  scanner.Start(second);
  EXPECT_EQ(scanner.Next().text, "B");
  // Start has cleared the first source's stop reason. The second source has not set one yet,
  // because its end is noticed only when a token after B is asked for.
  EXPECT_EQ(scanner.stop(), ScanStop::kNone);
}

TEST(ScannerTest, DeeplyNestedComments) {
  constexpr int kDepth = 1000000;
  std::string source;
  // A line break after every 400 marks keeps the lines at 800 characters, under the limit. The
  // depth of a million would exhaust an ordinary call stack if each level took a call of its own.
  for (int i = 0; i < kDepth; ++i) source += (i % 400 == 399) ? "(*\n" : "(*";
  for (int i = 0; i < kDepth; ++i) source += (i % 400 == 399) ? "*)\n" : "*)";
  EXPECT_EQ(Scan(source + " IMPORT A;"), "[IMPORT][A]<;>");
  // The source ends in "*)\n", as 1000000 is a multiple of 400. Dropping two bytes leaves a lone
  // "*", so the outermost comment stays open and swallows the import.
  EXPECT_EQ(Scan(source.substr(0, source.size() - 2) + " IMPORT A;"), "");
}

}  // namespace
}  // namespace m2order
