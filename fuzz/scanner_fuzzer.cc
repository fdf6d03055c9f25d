// SPDX-License-Identifier: Apache-2.0
// Scans arbitrary bytes as a Modula-2 source and checks the tokens.
//
// The first byte picks the identifier limit given to Scanner::Next (2, 64 or
// 512), how many bytes each read hands out and the size of a second
// scanner's blocks; the rest is the source. Every token must have the shape
// of a token. The bytes of all tokens together, and where and why the
// scanning stopped, must not depend on the limit or the reads. The scanner
// reading in small blocks, which lines, comments and directives cross, must
// give exactly the tokens, the stop and what was left open that the
// reference scanner (the scanner as it was before it passed text a window
// at a time) gives. A source without "<", and so without pragmas, must give
// exactly the tokens and the stop of a plain line-by-line scanner. A scanner
// started again part-way through a source must scan it as a new one does.
// PassTo(';') must pass exactly the tokens that Next hands out up to each
// ";".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/checks.h"
#include "scanner/scanner.h"
#include "testing/memory_source.h"
#include "tests/reference_scanner.h"
#include "text/text.h"

namespace {

using namespace m2order;
using fuzz::Check;
using fuzz::IsIdentifierChar;
using fuzz::IsLetter;

// Ends the text where a token could start, and as the first byte of a line
// inside a comment.
constexpr char kEndOfText = '\x1a';

using ScannedToken = std::pair<bool, std::string>;  // is an identifier, text

struct Scanned {
  std::vector<ScannedToken> tokens;
  ScanStop stop = ScanStop::kNone;
  std::uint32_t stopLine = 0;
  Unclosed unclosed = Unclosed::kNone;
  std::uint32_t unclosedLine = 0;

  bool operator==(const Scanned&) const = default;
};

// Scans `source` with `scanner`, handing it out `chunk` bytes per read,
// until the end of the text or until `maxTokens` tokens are read.
template <typename AnyScanner>
Scanned Scan(AnyScanner& scanner, std::string_view source, std::size_t limit, std::size_t chunk,
             std::size_t maxTokens = std::numeric_limits<std::size_t>::max()) {
  test::MemorySource bytes(source, chunk);
  scanner.Start(bytes);
  Scanned scanned;
  while (scanned.tokens.size() < maxTokens) {
    // Every token takes at least one byte of the source.
    Check(scanned.tokens.size() <= source.size());
    const Token token = scanner.Next(limit);
    if (token.text.empty()) {
      Check(!token.isIdentifier && token.AtEnd());
      // The end stays the end.
      const Token after = scanner.Next(limit);
      Check(after.text.empty() && !after.isIdentifier);
      break;
    }
    scanned.tokens.emplace_back(token.isIdentifier, std::string(token.text));
  }
  scanned.stop = scanner.stop();
  scanned.stopLine = scanner.stopLine();
  scanned.unclosed = scanner.unclosed();
  scanned.unclosedLine = scanner.unclosedLine();
  return scanned;
}

// The identifier `name` as tokens of at most `limit` characters: cut into
// pieces of that size, a piece that would start with a digit, "_" or "$"
// being a one-character token instead.
void AddIdentifier(std::string_view name, std::size_t limit, std::vector<ScannedToken>& tokens) {
  while (!name.empty()) {
    if (IsLetter(name[0])) {
      const std::size_t n = name.size() < limit ? name.size() : limit;
      tokens.emplace_back(true, std::string(name.substr(0, n)));
      name.remove_prefix(n);
    } else {
      tokens.emplace_back(false, std::string(name.substr(0, 1)));
      name.remove_prefix(1);
    }
  }
}

// How deep in comments a line-by-line scan is, and where the outermost
// open comment opened.
struct Comments {
  std::uint64_t depth = 0;
  std::uint32_t openedOn = 0;
};

// Scans the text of line `lineNumber` onto `tokens`, from and on to the
// comments it leaves open. False when a 0x1A where a token could start ends
// the text.
bool ReferenceScanLine(std::string_view line, std::uint32_t lineNumber, std::size_t limit,
                       Comments& comments, std::vector<ScannedToken>& tokens) {
  std::uint64_t& depth = comments.depth;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (depth > 0) {
      if (c == '(' && next == '*') {
        ++depth;
        i += 2;
      } else if (c == '*' && next == ')') {
        --depth;
        i += 2;
      } else {
        ++i;
      }
    } else if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '(' && next == '*') {
      depth = 1;
      comments.openedOn = lineNumber;
      i += 2;
    } else if (c == kEndOfText) {
      return false;
    } else if (IsLetter(c)) {
      std::size_t end = i;
      while (end < line.size() && IsIdentifierChar(line[end])) ++end;
      AddIdentifier(line.substr(i, end - i), limit, tokens);
      i = end;
    } else {
      tokens.emplace_back(false, std::string(1, c));
      ++i;
    }
  }
  return true;
}

// The tokens, the stop and the unclosed comment of a source without
// pragmas, worked out line by line.
Scanned ReferenceScan(std::string_view source, std::size_t limit) {
  Scanned scanned;
  Comments comments;
  std::uint32_t lineNumber = 0;
  const auto ended = [&](ScanStop stop) {
    scanned.stop = stop;
    scanned.stopLine = stop == ScanStop::kLineTooLong ? lineNumber : 0;
    if (comments.depth > 0) {
      scanned.unclosed = Unclosed::kComment;
      scanned.unclosedLine = comments.openedOn;
    }
    return scanned;
  };
  while (!source.empty()) {
    const std::size_t lf = source.find('\n');
    std::string_view line = source.substr(0, lf);
    source.remove_prefix(lf == std::string_view::npos ? source.size() : lf + 1);
    ++lineNumber;
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= kSourceLineLimit) return ended(ScanStop::kLineTooLong);
    line = line.substr(0, line.find('\0'));
    if (line.empty()) continue;
    if (comments.depth > 0 && line[0] == kEndOfText) return ended(ScanStop::kNone);
    if (!ReferenceScanLine(line, lineNumber, limit, comments, scanned.tokens)) {
      return ended(ScanStop::kNone);
    }
  }
  return ended(ScanStop::kEndOfInput);
}

// What PassTo(';') passes: the token after each ";" that it stops behind,
// read with Next, then the next PassTo from there, up to the end of the
// text. An empty text stands for the end.
std::vector<ScannedToken> PassSemicolons(std::string_view source, std::size_t limit,
                                         std::size_t chunk, Scanned* stopped) {
  test::MemorySource bytes(source, chunk);
  Scanner scanner;
  scanner.Start(bytes);
  std::vector<ScannedToken> after;
  while (scanner.PassTo(';')) {
    const Token token = scanner.Next(limit);
    after.emplace_back(token.isIdentifier, std::string(token.text));
    if (token.AtEnd()) break;
  }
  stopped->stop = scanner.stop();
  stopped->stopLine = scanner.stopLine();
  return after;
}

// The same worked out from the tokens of a whole scan.
std::vector<ScannedToken> SemicolonsPassed(const std::vector<ScannedToken>& tokens) {
  std::vector<ScannedToken> after;
  const ScannedToken semicolon(false, ";");
  for (auto at = tokens.begin();;) {
    at = std::find(at, tokens.end(), semicolon);
    if (at == tokens.end()) break;
    ++at;
    after.push_back(at == tokens.end() ? ScannedToken(false, "") : *at);
    if (at == tokens.end()) break;
    ++at;
  }
  return after;
}

std::string Joined(const std::vector<ScannedToken>& tokens) {
  std::string joined;
  for (const ScannedToken& token : tokens) joined += token.second;
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t kLimits[] = {2, 64, 512};
  const std::size_t limit = kLimits[data[0] % 3];
  const std::size_t chunk = 1 + data[0] / 3 * 97;
  // The smallest blocks that hold a line of the longest length scanned, and
  // some a little larger, so that boundaries fall everywhere.
  const std::size_t blockSize = kSourceLineLimit + 1 + data[0] % 7 * 53;
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);

  // The scanner is first left part-way through the source, then started
  // again on it.
  Scanner scanner;
  const Scanned head = Scan(scanner, source, limit, chunk, source.size() / 2);
  const Scanned scanned = Scan(scanner, source, limit, chunk);
  Check(head.tokens.size() <= scanned.tokens.size() &&
        std::equal(head.tokens.begin(), head.tokens.end(), scanned.tokens.begin()));

  Check((scanned.stopLine != 0) == (scanned.stop == ScanStop::kLineTooLong));
  Check(scanned.stop != ScanStop::kReadError);
  for (const auto& [isIdentifier, text] : scanned.tokens) {
    if (isIdentifier) {
      Check(text.size() <= limit && fuzz::IsIdentifier(text));
    } else {
      Check(text.size() == 1);
    }
  }
  test::ReferenceScanner reference;
  Scanner smallBlocks(blockSize);
  Check(Scan(smallBlocks, source, limit, chunk) == Scan(reference, source, limit, chunk));
  Check(scanned == Scan(reference, source, limit, chunk));

  Scanned passed;
  Check(PassSemicolons(source, limit, chunk, &passed) == SemicolonsPassed(scanned.tokens));
  Check(passed.stop == scanned.stop && passed.stopLine == scanned.stopLine);
  if (source.find('<') == std::string_view::npos) {
    Check(scanned == ReferenceScan(source, limit));
  } else {
    Scanner other;
    const Scanned whole = Scan(other, source, 512, source.size() + 1);
    Check(Joined(scanned.tokens) == Joined(whole.tokens));
    Check(scanned.stop == whole.stop && scanned.stopLine == whole.stopLine);
  }
  return 0;
}
