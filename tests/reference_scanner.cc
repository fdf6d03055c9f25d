// SPDX-License-Identifier: Apache-2.0
#include "tests/reference_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace m2order::test {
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

// The position of the first `byte` in [from, to) of `bytes`, or `to`.
std::size_t FindIn(const char* bytes, std::size_t from, std::size_t to, char byte) {
  const void* at = std::memchr(bytes + from, byte, to - from);
  return at == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
}

// What a byte means where a token could start: a blank to pass, the first
// byte of something that may have to be passed (the NUL that ends the
// line's text, "(" of "(*", "<" of "<*"), or the start of a token.
enum class Lead : std::uint8_t { kToken, kBlank, kMaybePassed };
constexpr std::array<Lead, 256> kLeads = [] {
  std::array<Lead, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    table[byte] = IsBlank(c)                          ? Lead::kBlank
                  : c == '\0' || c == '(' || c == '<' ? Lead::kMaybePassed
                                                      : Lead::kToken;
  }
  return table;
}();

// Where PassTo must look closer: the NUL that ends the line's text, "(" of
// "(*", "<" of "<*", and 0x1A.
constexpr std::array<bool, 256> kPassStops = [] {
  std::array<bool, 256> table{};
  for (const char c : {'\0', '(', '<', kEndOfText}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

}  // namespace

void ReferenceScanner::Start(ByteSource& source) {
  source_ = &source;
  sourceEnded_ = false;
  if (!block_) block_.reset(new char[kBlockSize + 1]);
  // An empty line before the first one: the first scan moves on to line 1.
  block_[0] = '\0';
  end_ = 0;
  next_ = 0;
  lineEnd_ = 0;
  pos_ = 0;
  nul_ = {};
  star_ = {};
  lineNumber_ = 0;
  openerLine_ = 0;
  stop_ = ScanStop::kNone;
  stopLine_ = 0;
  readError_ = 0;
  unclosed_ = Unclosed::kNone;
  unclosedLine_ = 0;
  directives_.clear();
}

bool ReferenceScanner::LookingAt(char first, char second) const {
  return Current() == first && block_[pos_ + 1] == second;
}

Token ReferenceScanner::ReadToken(std::size_t limit) {
  const char* start = block_.get() + pos_;
  if (!IsIdentifierStart(*start)) {
    if (*start == kEndOfText) return {};  // pos_ stays on the mark: every later call ends here too
    ++pos_;
    return {std::string_view(start, 1), false};
  }
  // The NUL that ends the line's text stops the measuring; the cut comes
  // after, so that the loop tests one thing per character.
  std::size_t length = 1;
  while (kIdentifierChars[static_cast<unsigned char>(start[length])]) ++length;
  length = std::min(length, limit);
  pos_ += length;
  return {std::string_view(start, length), true};
}

// Reading. A line is scanned where it lies in the block, and only once its
// end is found: its length decides whether it is scanned at all. The block is
// refilled only when the next line does not lie whole in it, and that line is
// first moved to the front, so that every line is scanned in one piece.

void ReferenceScanner::ReadNextLine() { ReadNextLine(FindIn(block_.get(), next_, end_, '\n')); }

void ReferenceScanner::ReadNextLine(std::size_t lf) {
  if (stop_ == ScanStop::kNone && lf == end_) lf = ReadToLineEnd(lf);
  if (stop_ == ScanStop::kNone && EnterLine(lf)) return;
  block_[0] = kEndOfText;
  block_[1] = '\0';
  pos_ = 0;
  lineEnd_ = 1;
}

bool ReferenceScanner::EnterLine(std::size_t lf) {
  const std::size_t start = next_;
  const std::size_t length = LineLength(start, lf);
  ++lineNumber_;
  if (length >= kSourceLineLimit) {
    stop_ = ScanStop::kLineTooLong;
    stopLine_ = lineNumber_;
    return false;
  }
  next_ = lf < end_ ? lf + 1 : lf;
  SetCurrentLine(start, start + length);
  return true;
}

std::size_t ReferenceScanner::LineLength(std::size_t start, std::size_t lf) const {
  // A CR before the LF belongs to the line end; a CR at the very end of the
  // source is a character of the line.
  return lf < end_ && lf > start && block_[lf - 1] == '\r' ? lf - 1 - start : lf - start;
}

void ReferenceScanner::SetCurrentLine(std::size_t start, std::size_t end) {
  pos_ = start;
  lineEnd_ = std::min(end, Find(nul_, '\0', start));
  block_[lineEnd_] = '\0';
}

std::size_t ReferenceScanner::ReadToLineEnd(std::size_t lf) {
  while (lf == end_ && !sourceEnded_) {
    // kSourceLineLimit + 1 bytes without an LF are too long even if a CR
    // ends them and an LF comes next.
    if (end_ - next_ > kSourceLineLimit) {
      PassLongLine();
      return lf;
    }
    const std::size_t searched = end_ - next_;  // where the search goes on once the line is moved
    if (!Fill()) return lf;
    lf = FindIn(block_.get(), searched, end_, '\n');
  }
  if (lf == end_ && next_ == end_) stop_ = ScanStop::kEndOfInput;
  return lf;
}

void ReferenceScanner::PassLongLine() {
  // The rest of the line is read although none of it is scanned, so that a
  // read error within the line is told as one, as for any other line.
  for (;;) {
    next_ = end_;
    if (!Fill()) return;
    if (sourceEnded_ || FindIn(block_.get(), 0, end_, '\n') < end_) break;
  }
  ++lineNumber_;
  stop_ = ScanStop::kLineTooLong;
  stopLine_ = lineNumber_;
}

bool ReferenceScanner::Fill() {
  std::memmove(block_.get(), block_.get() + next_, end_ - next_);
  end_ -= next_;
  next_ = 0;
  nul_ = {};
  star_ = {};
  int error = 0;
  const long n = source_->Read(block_.get() + end_, kBlockSize - end_, &error);
  if (n < 0) {
    stop_ = ScanStop::kReadError;
    readError_ = error;
    return false;
  }
  if (n == 0) sourceEnded_ = true;
  end_ += static_cast<std::size_t>(n);
  return true;
}

std::size_t ReferenceScanner::Find(Found& found, char byte, std::size_t from) {
  if (from < found.from || from > found.at) {
    found.from = from;
    found.at = FindIn(block_.get(), from, end_, byte);
  }
  return found.at;
}

void ReferenceScanner::SkipComment() {
  // Nesting is counted, not recursed into: sources may nest comments deeper
  // than any stack.
  pos_ += 2;
  const std::uint32_t openedOn = lineNumber_;
  std::uint64_t depth = 1;
  for (;;) {
    // Both "(*" and "*)" hold a "*": the search goes from star to star, and a
    // "(" right before a star in the line opens, else a ")" after it closes.
    const std::size_t star = Find(star_, '*', pos_);
    if (star >= lineEnd_) {
      NextLineWithStar();
      if (Current() == kEndOfText) {
        NoteUnclosed(Unclosed::kComment, openedOn);
        return;
      }
    } else if (star > pos_ && block_[star - 1] == '(') {
      pos_ = star + 1;
      ++depth;
    } else if (block_[star + 1] == ')') {
      pos_ = star + 2;
      if (--depth == 0) return;
    } else {
      pos_ = star + 1;
    }
  }
}

void ReferenceScanner::NextLineWithStar() {
  // Lines before the one that holds the next "*" hold neither a comment mark
  // nor a pragma mark: they are passed by their line ends alone.
  const std::size_t star = Find(star_, '*', next_);
  std::size_t lf = FindIn(block_.get(), next_, end_, '\n');
  while (lf < end_ && lf - next_ < kSourceLineLimit && block_[next_] != kEndOfText) {
    const std::size_t start = next_;
    ++lineNumber_;
    next_ = lf + 1;
    if (star < lf) {
      SetCurrentLine(start, start + LineLength(start, lf));
      return;
    }
    lf = FindIn(block_.get(), next_, end_, '\n');
  }
  // A line that does not lie whole in the block, may be too long or starts
  // with kEndOfText is read as usual.
  ReadNextLine(lf);
}

void ReferenceScanner::SkipToToken() {
  for (;;) {
    switch (kLeads[static_cast<unsigned char>(Current())]) {
      case Lead::kBlank:
        ++pos_;
        break;
      case Lead::kMaybePassed:
        if (!PassNonToken()) return;
        break;
      case Lead::kToken:
        return;
    }
  }
}

bool ReferenceScanner::PassNonToken() {
  if (Current() == '\0') {
    ReadNextLine();
  } else if (LookingAt('(', '*')) {
    SkipComment();
  } else if (LookingAt('<', '*')) {
    EnterPragma();
  } else {
    return false;
  }
  return true;
}

Token ReferenceScanner::Next(std::size_t limit) {
  for (;;) {
    SkipToToken();
    if (directives_.empty()) return ReadToken(limit);
    ActOnDirectiveWord(ReadToken(kPragmaWordLimit));
  }
}

bool ReferenceScanner::PassTo(char token) {
  // Between tokens that need a closer look (line ends, comments, pragmas,
  // the end of the text) the bytes are passed one by one: identifiers and
  // other tokens need no telling apart here.
  for (;;) {
    const char* at = block_.get() + pos_;
    while (*at != token && !kPassStops[static_cast<unsigned char>(*at)]) ++at;
    pos_ = static_cast<std::size_t>(at - block_.get());
    if (*at == token) {
      ++pos_;
      return true;
    }
    if (*at == kEndOfText) return false;  // where a token could start: the end
    const Token next = Next();
    if (next.AtEnd()) return false;
    if (next.Is(std::string_view(&token, 1))) return true;
  }
}

// Pragmas and conditional sections. A pragma "<* word ... *>" is passed over
// up to its "*>". One whose first word is IF opens a conditional section,
// which is passed over whole up to its matching END pragma, whatever its
// condition and branches say: inside a section only the words right after
// each "<*" are looked at, so IF nests and END closes. The words are read as
// tokens, which may meet further pragmas first; the directive stack keeps
// track of all of them.

void ReferenceScanner::EnterPragma() {
  pos_ += 2;
  directives_.push_back({Directive::kPragma, lineNumber_});
}

void ReferenceScanner::EnterSection(Directive section, std::uint32_t line) {
  directives_.push_back({section, line});
  SkipPast(Mark::kOpener);
}

bool ReferenceScanner::SkipPast(Mark mark) {
  for (;;) {
    if (Current() == kEndOfText) {
      if (!directives_.empty()) NoteUnclosed(directives_.back());
      return false;
    }
    // Both marks hold a "*": the search goes from star to star in the line.
    for (std::size_t star = Find(star_, '*', pos_); star < lineEnd_;
         star = Find(star_, '*', star + 1)) {
      if (mark == Mark::kCloser && block_[star + 1] == '>') {
        pos_ = star + 2;
        return true;
      }
      if (mark == Mark::kOpener && star > pos_ && block_[star - 1] == '<') {
        pos_ = star + 1;
        openerLine_ = lineNumber_;
        return true;
      }
    }
    NextLineWithStar();
  }
}

void ReferenceScanner::NoteUnclosed(Unclosed inner, std::uint32_t line) {
  if (unclosed_ != Unclosed::kNone) return;
  unclosed_ = inner;
  unclosedLine_ = line;
  if (!directives_.empty()) {
    const Pending& outer = directives_.front();
    unclosed_ = outer.directive == Directive::kPragma ? Unclosed::kPragma : Unclosed::kSection;
    unclosedLine_ = outer.line;
  }
}

void ReferenceScanner::NoteUnclosed(Pending inner) {
  NoteUnclosed(inner.directive == Directive::kPragma ? Unclosed::kPragma : Unclosed::kSection,
               inner.line);
}

void ReferenceScanner::ActOnDirectiveWord(Token word) {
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
    } else if (!SkipPast(Mark::kCloser)) {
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
    if (!SkipPast(Mark::kCloser)) {
      NoteUnclosed(top);
    } else if (top.directive == Directive::kNestedSection) {
      SkipPast(Mark::kOpener);
    }
  } else {
    SkipPast(Mark::kOpener);
  }
}

}  // namespace m2order::test
