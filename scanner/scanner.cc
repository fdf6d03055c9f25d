#include "scanner/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "scanner/directives.h"

namespace m2order {
namespace {

// Character classes by explicit ranges: the locale must not change what an
// identifier is, and bytes from 0x80 up belong to no class.
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsIdentifierStart(char c) { return IsLetter(c); }
constexpr bool IsIdentifierChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// IsIdentifierChar by byte value, for the loop that measures identifiers.
constexpr std::array<bool, 256> kIdentifierChars = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = IsIdentifierChar(static_cast<char>(byte));
  return table;
}();

char Current(const Scanner& s) { return s.lineBuffer[s.scanPos]; }

// True when scanPos is on `first` and the next character on the line is `second`.
bool LookingAt(const Scanner& s, char first, char second) {
  return Current(s) == first && s.lineBuffer[s.scanPos + 1] == second;
}

// Reads the token that starts at scanPos, after SkipSeparators.
void ReadToken(Scanner& s, TextRef token, bool& isIdentifier) {
  const char first = Current(s);
  if (!IsIdentifierStart(first)) {
    isIdentifier = false;
    if (first == kEndOfText) {
      token.Clear();  // scanPos stays on the mark: every later call ends here too
    } else {
      token.Assign(std::string_view(&first, 1));
      ++s.scanPos;
    }
    return;
  }
  isIdentifier = true;
  // The identifier is measured first and copied in one go; the NUL that
  // ends the line stops the measuring.
  const char* start = s.lineBuffer.data() + s.scanPos;
  std::size_t length = 1;
  while (kIdentifierChars[static_cast<unsigned char>(start[length])]) ++length;
  const std::size_t n = std::min(length, token.capacity());
  std::memcpy(token.data(), start, n);
  s.scanPos += static_cast<std::uint32_t>(n);
  if (n < token.capacity()) token.data()[n] = '\0';
}

}  // namespace

void OpenScanner(Scanner& scanner, LineReader& input) {
  scanner.input = &input;
  scanner.lineBuffer.Clear();
  scanner.scanPos = 0;
  scanner.stop = ScanStop::kNone;
  scanner.stopLine = 0;
  scanner.readError = 0;
  scanner.directives.clear();
}

void RefillLine(Scanner& scanner) {
  scanner.scanPos = 0;
  if (scanner.stop == ScanStop::kNone) {
    std::size_t length = 0;
    switch (scanner.input->ReadLine(scanner.lineBuffer.ref(), &length)) {
      case LineStatus::kLine:
        return;
      case LineStatus::kTooLong:
        scanner.stop = ScanStop::kLineTooLong;
        scanner.stopLine = scanner.input->lineNumber();
        break;
      case LineStatus::kEnd:
        scanner.stop = ScanStop::kEndOfInput;
        break;
      case LineStatus::kError:
        scanner.stop = ScanStop::kReadError;
        scanner.readError = scanner.input->error();
        break;
    }
  }
  scanner.lineBuffer.Assign(std::string_view(&kEndOfText, 1));
}

void SkipComment(Scanner& scanner) {
  // Nesting is counted, not recursed into: sources may nest comments deeper
  // than any stack.
  scanner.scanPos += 2;
  std::uint64_t depth = 1;
  for (;;) {
    // Only "(", "*" and the NUL that ends the line can matter: jump to the
    // next of them.
    scanner.scanPos +=
        static_cast<std::uint32_t>(std::strcspn(scanner.lineBuffer.data() + scanner.scanPos, "(*"));
    char ch = scanner.lineBuffer[scanner.scanPos++];
    if (ch == '\0') {
      do {
        RefillLine(scanner);
      } while (scanner.lineBuffer[0] == '\0');
      if (scanner.lineBuffer[0] == kEndOfText) return;
      ch = scanner.lineBuffer[0];
      scanner.scanPos = 1;
    }
    if (ch == '(' && Current(scanner) == '*') {
      ++scanner.scanPos;
      ++depth;
    } else if (ch == '*' && Current(scanner) == ')') {
      ++scanner.scanPos;
      if (--depth == 0) return;
    }
  }
}

void SkipSeparators(Scanner& scanner) {
  for (;;) {
    while (Current(scanner) == '\0') RefillLine(scanner);
    const char ch = Current(scanner);
    if (ch == kEndOfText) return;
    if (IsBlank(ch)) {
      ++scanner.scanPos;
    } else if (LookingAt(scanner, '(', '*')) {
      SkipComment(scanner);
    } else if (LookingAt(scanner, '<', '*')) {
      SkipPragma(scanner);
    } else {
      return;
    }
  }
}

void NextToken(Scanner& scanner, TextRef token, bool& isIdentifier) {
  Text<kWord> word;
  for (;;) {
    SkipSeparators(scanner);
    if (scanner.directives.empty()) {
      ReadToken(scanner, token, isIdentifier);
      return;
    }
    bool wordIsIdentifier = false;
    ReadToken(scanner, word.ref(), wordIsIdentifier);
    TakeDirectiveWord(scanner, word.view(), wordIsIdentifier);
  }
}

}  // namespace m2order
