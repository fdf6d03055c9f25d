#include "scanner/scanner.h"

#include "scanner/directives.h"

namespace m2order {
namespace {

// Character classes by explicit ranges: the locale must not change what an
// identifier is, and bytes from 0x80 up belong to no class.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdentifierStart(char c) { return IsLetter(c); }
bool IsIdentifierChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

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
  char* out = token.data();
  const std::size_t capacity = token.capacity();
  std::size_t n = 0;
  out[n++] = first;
  ++s.scanPos;
  while (n < capacity && IsIdentifierChar(Current(s))) out[n++] = s.lineBuffer[s.scanPos++];
  if (n < capacity) out[n] = '\0';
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
