// SPDX-License-Identifier: Apache-2.0
// Scanner against the reference scanner on random sources built of the
// pieces that matter to it, read in small blocks so that lines, comments
// and directives cross block boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scanner/scanner.h"
#include "testing/memory_source.h"
#include "tests/reference_scanner.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

// The tokens, then why the scanning stopped and what it left open, each
// with its line.
template <typename AnyScanner>
std::string Rendered(AnyScanner& scanner, const std::string& source, std::size_t limit,
                     std::size_t chunk, std::size_t failAt) {
  test::MemorySource bytes(source, chunk, failAt);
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

// The pieces that sources are built of. About as many comment closers as
// openers, so that comments end as often as they nest; 0x1A, which ends the
// text, is drawn apart and rarely.
const std::vector<std::string>& Pieces() {
  using namespace std::string_literals;
  static const std::vector<std::string> pieces = [] {
    const std::vector<std::string> kinds[] = {
        {"(*", "*)", "*)", " *) ", "(*)", "(**)", "**", "*", "(", ")", "<*", "*>", "<", ">"},
        {"<* IF x *>", "<* END *>", "<* ELSE *>", "<*IF*>", "IF", "END"},
        {" ", "  ", "\t", "\n", "\n", "\n", "\r\n", "\r", "\0"s},
        {"IMPORT", "FROM", "A1", ";", ",", "x", "7", "\xC4"},
        {" * ", "\n * ", "(* nested *)", "(** stars **)", std::string(45, '*')},
    };
    std::vector<std::string> all;
    for (const std::vector<std::string>& kind : kinds) {
      all.insert(all.end(), kind.begin(), kind.end());
    }
    return all;
  }();
  return pieces;
}

// A line of about kSourceLineLimit characters, of blanks, stars or letters
// with pieces among them.
std::string LongLine(std::mt19937& random) {
  const char fill = " *x"[random() % 3];
  std::string line;
  const std::size_t length = kSourceLineLimit - 4 + random() % 8;
  while (line.size() < length) {
    const std::string& piece = Pieces()[random() % Pieces().size()];
    if (random() % 4 == 0 && piece.find('\n') == std::string::npos) {
      line += piece;
    } else {
      line.append(std::min<std::size_t>(length - line.size(), 1 + random() % 300), fill);
    }
  }
  return line + (random() % 2 == 0 ? "\n" : "\r\n");
}

// A source of `size` bytes or a little more, of pieces drawn at random.
std::string RandomSource(std::mt19937& random, std::size_t size) {
  std::string source;
  while (source.size() < size) {
    const std::uint32_t draw = random() % 1000;
    if (draw < 2) {
      source += LongLine(random);
    } else if (draw < 4) {
      source += draw == 2 ? "\x1A" : "\n\x1A";
    } else if (draw < 40) {
      source += std::string(random() % 200, ' ') + "\n";
    } else {
      source += Pieces()[random() % Pieces().size()];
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
