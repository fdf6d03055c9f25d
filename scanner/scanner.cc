// SPDX-License-Identifier: Apache-2.0
#include "scanner/scanner.h"

#include <array>
#include <cstring>

namespace m2order {
namespace {

// Stands at the start of the line once the text is exhausted. The same byte
// met in a source where a token could start ends the text as well.
constexpr char kEndOfText = '\x1a';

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

}  // namespace

void Scanner::Start(ByteSource& source) {
  reader_.emplace(source, kSourceLineLimit);
  line_[0] = '\0';
  pos_ = 0;
  lineNumber_ = 0;
  openerLine_ = 0;
  stop_ = ScanStop::kNone;
  stopLine_ = 0;
  readError_ = 0;
  unclosed_ = Unclosed::kNone;
  unclosedLine_ = 0;
  directives_.clear();
}

bool Scanner::LookingAt(char first, char second) const {
  return Current() == first && line_[pos_ + 1] == second;
}

Token Scanner::ReadToken(std::size_t limit) {
  const char* start = line_ + pos_;
  if (!IsIdentifierStart(*start)) {
    if (*start == kEndOfText) return {};  // pos_ stays on the mark: every later call ends here too
    ++pos_;
    return {std::string_view(start, 1), false};
  }
  // The NUL that ends the line stops the measuring.
  std::size_t length = 1;
  while (length < limit && kIdentifierChars[static_cast<unsigned char>(start[length])]) ++length;
  pos_ += static_cast<std::uint32_t>(length);
  return {std::string_view(start, length), true};
}

void Scanner::ReadNextLine() {
  pos_ = 0;
  if (stop_ == ScanStop::kNone) {
    std::string_view line;
    switch (reader_->ReadLine(&line)) {
      case LineStatus::kLine:
        std::memcpy(line_, line.data(), line.size());
        line_[line.size()] = '\0';
        lineNumber_ = reader_->lineNumber();
        return;
      case LineStatus::kTooLong:
        stop_ = ScanStop::kLineTooLong;
        stopLine_ = reader_->lineNumber();
        break;
      case LineStatus::kEnd:
        stop_ = ScanStop::kEndOfInput;
        break;
      case LineStatus::kError:
        stop_ = ScanStop::kReadError;
        readError_ = reader_->error();
        break;
    }
  }
  line_[0] = kEndOfText;
  line_[1] = '\0';
}

void Scanner::SkipComment() {
  // Nesting is counted, not recursed into: sources may nest comments deeper
  // than any stack.
  pos_ += 2;
  const std::uint32_t openedOn = lineNumber_;
  std::uint64_t depth = 1;
  for (;;) {
    // Only "(", "*" and the NUL that ends the line can matter: jump to the
    // next of them.
    pos_ += static_cast<std::uint32_t>(std::strcspn(line_ + pos_, "(*"));
    char ch = line_[pos_++];
    if (ch == '\0') {
      do {
        ReadNextLine();
      } while (line_[0] == '\0');
      if (line_[0] == kEndOfText) {
        NoteUnclosed(Unclosed::kComment, openedOn);
        return;
      }
      ch = line_[0];
      pos_ = 1;
    }
    if (ch == '(' && Current() == '*') {
      ++pos_;
      ++depth;
    } else if (ch == '*' && Current() == ')') {
      ++pos_;
      if (--depth == 0) return;
    }
  }
}

void Scanner::SkipToToken() {
  for (;;) {
    while (Current() == '\0') ReadNextLine();
    const char ch = Current();
    if (ch == kEndOfText) return;
    if (IsBlank(ch)) {
      ++pos_;
    } else if (LookingAt('(', '*')) {
      SkipComment();
    } else if (LookingAt('<', '*')) {
      EnterPragma();
    } else {
      return;
    }
  }
}

Token Scanner::Next(std::size_t limit) {
  for (;;) {
    SkipToToken();
    if (directives_.empty()) return ReadToken(limit);
    ActOnDirectiveWord(ReadToken(kPragmaWordLimit));
  }
}

// Pragmas and conditional sections. A pragma "<* word ... *>" is passed over
// up to its "*>". One whose first word is IF opens a conditional section,
// which is passed over whole up to its matching END pragma, whatever its
// condition and branches say: inside a section only the words right after
// each "<*" are looked at, so IF nests and END closes. The words are read as
// tokens, which may meet further pragmas first; the directive stack keeps
// track of all of them.

void Scanner::EnterPragma() {
  pos_ += 2;
  directives_.push_back({Directive::kPragma, lineNumber_});
}

void Scanner::EnterSection(Directive section, std::uint32_t line) {
  directives_.push_back({section, line});
  SkipPast("<*");
}

bool Scanner::SkipPast(std::string_view pattern) {
  for (;;) {
    if (Current() == kEndOfText) {
      if (!directives_.empty()) NoteUnclosed(directives_.back());
      return false;
    }
    const std::string_view rest(line_ + pos_);
    const std::size_t at = rest.find(pattern);
    if (at != std::string_view::npos) {
      pos_ += static_cast<std::uint32_t>(at + pattern.size());
      if (pattern == "<*") openerLine_ = lineNumber_;
      return true;
    }
    ReadNextLine();
  }
}

void Scanner::NoteUnclosed(Unclosed inner, std::uint32_t line) {
  if (unclosed_ != Unclosed::kNone) return;
  unclosed_ = inner;
  unclosedLine_ = line;
  if (!directives_.empty()) {
    const Pending& outer = directives_.front();
    unclosed_ = outer.directive == Directive::kPragma ? Unclosed::kPragma : Unclosed::kSection;
    unclosedLine_ = outer.line;
  }
}

void Scanner::NoteUnclosed(Pending inner) {
  NoteUnclosed(inner.directive == Directive::kPragma ? Unclosed::kPragma : Unclosed::kSection,
               inner.line);
}

void Scanner::ActOnDirectiveWord(Token word) {
  if (word.AtEnd()) {
    // The end of the text ends every open pragma and section at once.
    NoteUnclosed(directives_.back());
    directives_.clear();
    return;
  }
  const Pending top = directives_.back();
  if (top.directive == Directive::kPragma) {
    directives_.pop_back();
    if (word.isIdentifier && word.text == "IF") {
      EnterSection(Directive::kSection, top.line);
    } else if (word.Is("*") && Current() == '>') {
      ++pos_;  // the empty pragma "<* *>"
    } else if (!SkipPast("*>")) {
      NoteUnclosed(top);
    }
    return;
  }
  // Inside a section: only IF and END matter; any other word or token just
  // moves the search on to the next "<*".
  if (word.isIdentifier && word.text == "IF") {
    EnterSection(Directive::kNestedSection, openerLine_);
  } else if (word.isIdentifier && word.text == "END") {
    directives_.pop_back();
    if (!SkipPast("*>")) {
      NoteUnclosed(top);
    } else if (top.directive == Directive::kNestedSection) {
      SkipPast("<*");
    }
  } else {
    SkipPast("<*");
  }
}

}  // namespace m2order
