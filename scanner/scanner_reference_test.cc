// SPDX-License-Identifier: Apache-2.0
// Scanner against the reference scanner on random sources built of the
// pieces that matter to it, read in small blocks so that lines, comments
// and directives cross block boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scanner/scanner.h"
#include "tests/reference_scanner.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

// The tokens, then why the scanning stopped and what it left open, each
// with its line.
template <typename AnyScanner>
std::string Rendered(AnyScanner& scanner, const std::string& source, std::size_t limit,
                     std::size_t chunk, std::size_t failAt) {
  test::StringSource bytes(source, chunk, failAt);
  scanner.Start(bytes);
  std::string rendered;
  for (Token token = scanner.Next(limit); !token.AtEnd(); token = scanner.Next(limit)) {
    rendered += (token.isIdentifier ? "[" : "<") + std::string(token.text) + "]";
  }
  rendered += "|stop " + std::to_string(static_cast<int>(scanner.stop())) + " " +
              std::to_string(scanner.stopLine()) + " " + std::to_string(scanner.readError());
  rendered += "|unclosed " + std::to_string(static_cast<int>(scanner.unclosed())) + " " +
              std::to_string(scanner.unclosedLine());
  return rendered;
}

// A source of `size` bytes or a little more, of pieces drawn at random.
std::string RandomSource(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> kPieces = {"(*",
                                                   "*)",
                                                   "(*)",
                                                   "(**)",
                                                   "**",
                                                   "*",
                                                   "(",
                                                   ")",
                                                   "<*",
                                                   "*>",
                                                   "<",
                                                   ">",
                                                   "<* IF x *>",
                                                   "<* END *>",
                                                   "<* ELSE *>",
                                                   "<*IF*>",
                                                   "IF",
                                                   "END",
                                                   " ",
                                                   "  ",
                                                   "\t",
                                                   "\n",
                                                   "\n",
                                                   "\n",
                                                   "\r\n",
                                                   "\r",
                                                   std::string(1, '\0'),
                                                   "\x1A",
                                                   "\n\x1A",
                                                   "IMPORT",
                                                   "FROM",
                                                   "A1",
                                                   ";",
                                                   ",",
                                                   "x",
                                                   "7",
                                                   " * ",
                                                   "\n * ",
                                                   "(* nested *)",
                                                   "(** stars **)",
                                                   std::string(70, '*'),
                                                   "\xC4"};
  std::string source;
  while (source.size() < size) {
    const std::uint32_t draw = random() % 1000;
    if (draw == 0) {
      // A line about as long as the limit, of blanks, stars or letters.
      const char fill = " *x"[random() % 3];
      source += "\n" + std::string(kSourceLineLimit - 3 + random() % 6, fill) + "\n";
    } else if (draw < 40) {
      source += std::string(random() % 200, ' ') + "\n";
    } else {
      source += kPieces[random() % kPieces.size()];
    }
  }
  return source;
}

TEST(ScannerReferenceTest, RandomSourcesScanAsTheReferenceScansThem) {
  std::mt19937 random(22);
  for (int round = 0; round < 3000; ++round) {
    const std::string source = RandomSource(random, 100 + random() % 6000);
    const std::size_t blockSize = kSourceLineLimit + 1 + random() % 300;
    const std::size_t limit = round % 3 == 0 ? 2 : round % 3 == 1 ? 64 : 512;
    const std::size_t chunk = 1 + random() % 3000;
    const std::size_t failAt = round % 10 == 0 ? random() % source.size() : std::string::npos;
    SCOPED_TRACE("round " + std::to_string(round) + ", block " + std::to_string(blockSize));
    test::ReferenceScanner reference;
    Scanner scanner(blockSize);
    ASSERT_EQ(Rendered(scanner, source, limit, chunk, failAt),
              Rendered(reference, source, limit, chunk, failAt));
  }
}

TEST(ScannerReferenceTest, CommentHeavySourcesAcrossFullBlocks) {
  // Sources of several 64 KB blocks, nearly all comments and sections.
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    std::string source;
    while (source.size() < 3 * Scanner::kBlockSize) {
      source += "(****************************************************************\n";
      for (int line = 0; line < 30; ++line) {
        source += line % 7 == 3 ? " * remark (* nested *) and (** stars **)\n" : " * prose\r\n";
      }
      source += " ****************************************************************)\n";
      source += "<* IF x *>\n IMPORT A;\n<* END *>\n";
      source += RandomSource(random, 200);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    test::ReferenceScanner reference;
    Scanner scanner;
    ASSERT_EQ(Rendered(scanner, source, 512, 1 << 20, std::string::npos),
              Rendered(reference, source, 512, 1 << 20, std::string::npos));
  }
}

}  // namespace
}  // namespace m2order
