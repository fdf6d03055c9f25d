// Scans arbitrary bytes as a Modula-2 source and checks the tokens.
//
// The first byte picks the token capacity (2, 64 or 512) and how many bytes
// each read hands out; the rest is the source. Every token must have the
// shape of a token. The bytes of all tokens together must not depend on the
// capacity or the reads. A source without "<", and so without pragmas, must
// give exactly the tokens of a plain reference scanner.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/checks.h"
#include "fuzz/memory_source.h"
#include "os/line_reader.h"
#include "scanner/scanner.h"
#include "text/text.h"

namespace {

using namespace m2order;
using fuzz::Check;
using fuzz::IsIdentifierChar;
using fuzz::IsLetter;

using Token = std::pair<bool, std::string>;  // is an identifier, text

std::vector<Token> Scan(std::string_view source, std::size_t capacity, std::size_t chunk) {
  fuzz::MemorySource bytes(source, chunk);
  LineReader lines(bytes);
  Scanner scanner;
  OpenScanner(scanner, lines);
  std::vector<char> storage(capacity);
  const TextRef token(storage.data(), capacity);
  std::vector<Token> tokens;
  for (;;) {
    // Every token takes at least one byte of the source.
    Check(tokens.size() <= source.size());
    bool isIdentifier = true;
    NextToken(scanner, token, isIdentifier);
    if (token.empty()) break;
    tokens.emplace_back(isIdentifier, std::string(token.view()));
  }
  // The end stays the end.
  bool isIdentifier = true;
  NextToken(scanner, token, isIdentifier);
  Check(token.empty() && !isIdentifier);
  Check(scanner.directives.empty());
  return tokens;
}

// The identifier `name` as tokens of `capacity` characters: cut into pieces
// of that size, a piece that would start with a digit, "_" or "$" being a
// one-character token instead.
void AddIdentifier(std::string_view name, std::size_t capacity, std::vector<Token>& tokens) {
  while (!name.empty()) {
    if (IsLetter(name[0])) {
      const std::size_t n = name.size() < capacity ? name.size() : capacity;
      tokens.emplace_back(true, std::string(name.substr(0, n)));
      name.remove_prefix(n);
    } else {
      tokens.emplace_back(false, std::string(name.substr(0, 1)));
      name.remove_prefix(1);
    }
  }
}

// The tokens of a source without pragmas, worked out line by line.
std::vector<Token> ReferenceScan(std::string_view source, std::size_t capacity) {
  std::vector<Token> tokens;
  std::uint64_t depth = 0;  // of comments
  while (!source.empty()) {
    const std::size_t lf = source.find('\n');
    std::string_view line = source.substr(0, lf);
    source.remove_prefix(lf == std::string_view::npos ? source.size() : lf + 1);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= kSourceLine) return tokens;
    line = line.substr(0, line.find('\0'));
    if (line.empty()) continue;
    if (depth > 0 && line[0] == kEndOfText) return tokens;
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
        i += 2;
      } else if (c == kEndOfText) {
        return tokens;
      } else if (IsLetter(c)) {
        std::size_t end = i;
        while (end < line.size() && IsIdentifierChar(line[end])) ++end;
        AddIdentifier(line.substr(i, end - i), capacity, tokens);
        i = end;
      } else {
        tokens.emplace_back(false, std::string(1, c));
        ++i;
      }
    }
  }
  return tokens;
}

std::string Joined(const std::vector<Token>& tokens) {
  std::string joined;
  for (const Token& token : tokens) joined += token.second;
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t kCapacities[] = {2, 64, 512};
  const std::size_t capacity = kCapacities[data[0] % 3];
  const std::size_t chunk = 1 + data[0] / 3 * 97;
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<Token> tokens = Scan(source, capacity, chunk);
  for (const auto& [isIdentifier, text] : tokens) {
    if (isIdentifier) {
      Check(text.size() <= capacity && fuzz::IsIdentifier(text));
    } else {
      Check(text.size() == 1);
    }
  }
  if (source.find('<') == std::string_view::npos) {
    Check(tokens == ReferenceScan(source, capacity));
  } else {
    Check(Joined(tokens) == Joined(Scan(source, 512, source.size() + 1)));
  }
  return 0;
}
