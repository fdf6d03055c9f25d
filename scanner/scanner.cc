// SPDX-License-Identifier: Apache-2.0
#include "scanner/scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "scanner/byte_masks.h"

namespace m2order {
namespace {

// The position of the first `byte` in [from, to) of `bytes`, or `to`.
std::size_t FindIn(const char* bytes, std::size_t from, std::size_t to, char byte) {
  const void* at = std::memchr(bytes + from, byte, to - from);
  return at == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
}

// The bits of the first `count` bytes of a window.
constexpr std::uint64_t FirstBits(std::size_t count) {
  return count >= kWindowSize ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// The position of the lowest bit of a mask that is not 0.
inline std::size_t LowestBit(std::uint64_t mask) {
  return static_cast<std::size_t>(std::countr_zero(mask));
}

}  // namespace

constinit const std::array<Scanner::Lead, 256> Scanner::kLeads = [] {
  std::array<Lead, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    table[byte] = IsBlank(c)                          ? Lead::kBlank
                  : c == '\0' || c == '(' || c == '<' ? Lead::kMaybePassed
                                                      : Lead::kToken;
  }
  return table;
}();

Scanner::Scanner(std::size_t blockSize) : blockSize_(std::max(blockSize, kSourceLineLimit + 1)) {}

void Scanner::Start(ByteSource& source) {
  if (source_ != nullptr) {
    // The last source was read up to the line after the last one scanned.
    const std::size_t needed = readBefore_ + next_;
    const std::size_t pages = (needed + needed / 4 + kPageSize - 1) / kPageSize;
    firstReadSize_ = std::min(std::max(pages, std::size_t{1}) * kPageSize, blockSize_);
  }
  source_ = &source;
  sourceEnded_ = false;
  readSize_ = firstReadSize_;
  readBefore_ = 0;
  // A window more than the block and its NUL: windows are read whole, even
  // where only their first bytes belong to the text.
  if (!block_) block_.reset(new char[blockSize_ + 1 + kWindowSize]);
  // An empty line before the first one: the first scan moves on to line 1.
  block_[0] = '\0';
  end_ = 0;
  next_ = 0;
  lineEnd_ = 0;
  pos_ = 0;
  nul_ = {};
  wholeLinesEnd_ = kUnknown;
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
  return Current() == first && block_[pos_ + 1] == second;
}

// Reading. A line is scanned where it lies in the block, and only once its
// end is found: its length decides whether it is scanned at all. The block is
// refilled only when the next line does not lie whole in it, and that line is
// first moved to the front, so that every line is scanned in one piece.

void Scanner::ReadNextLine() { ReadNextLine(FindIn(block_.get(), next_, end_, '\n')); }

void Scanner::ReadNextLine(std::size_t lf) {
  if (stop_ == ScanStop::kNone && lf == end_) lf = ReadToLineEnd(lf);
  if (stop_ == ScanStop::kNone && EnterLine(lf)) return;
  block_[0] = kEndOfText;
  block_[1] = '\0';
  pos_ = 0;
  lineEnd_ = 1;
}

[[gnu::always_inline]] inline bool Scanner::EnterLine(std::size_t lf) {
  const std::size_t start = next_;
  const std::size_t length = LineLength(start, lf);
  if (IsTooLong(length, kSourceLineLimit)) {
    EndAtLongLine();
    return false;
  }
  ++lineNumber_;
  next_ = lf < end_ ? lf + 1 : lf;
  SetCurrentLine(start, start + length);
  return true;
}

std::size_t Scanner::LineLength(std::size_t start, std::size_t lf) const {
  // A source that ends without an LF ends its last line at end_.
  return m2order::LineLength(std::string_view(block_.get() + start, lf - start), lf < end_);
}

void Scanner::SetCurrentLine(std::size_t start, std::size_t end) {
  pos_ = start;
  lineEnd_ = std::min(end, Find(nul_, '\0', start));
  block_[lineEnd_] = '\0';
}

std::size_t Scanner::ReadToLineEnd(std::size_t lf) {
  while (lf == end_ && !sourceEnded_) {
    // The rest of a line too long is never read: none of it would be
    // scanned, and it may not end at all.
    if (IsTooLongWithoutLf(end_ - next_, kSourceLineLimit)) {
      EndAtLongLine();
      return lf;
    }
    const std::size_t searched = end_ - next_;  // where the search goes on once the line is moved
    if (!Fill()) return lf;
    lf = FindIn(block_.get(), searched, end_, '\n');
  }
  if (lf == end_ && next_ == end_) stop_ = ScanStop::kEndOfInput;
  return lf;
}

void Scanner::EndAtLongLine() {
  ++lineNumber_;
  stop_ = ScanStop::kLineTooLong;
  stopLine_ = lineNumber_;
}

bool Scanner::Fill() {
  std::memmove(block_.get(), block_.get() + next_, end_ - next_);
  readBefore_ += next_;
  end_ -= next_;
  next_ = 0;
  nul_ = {};
  wholeLinesEnd_ = kUnknown;
  int error = 0;
  const long n = source_->Read(block_.get() + end_, std::min(blockSize_ - end_, readSize_), &error);
  readSize_ = std::min(4 * readSize_, blockSize_);
  if (n < 0) {
    stop_ = ScanStop::kReadError;
    readError_ = error;
    return false;
  }
  if (n == 0) sourceEnded_ = true;
  end_ += static_cast<std::size_t>(n);
  return true;
}

std::size_t Scanner::Find(Found& found, char byte, std::size_t from) {
  if (from < found.from || from > found.at) {
    found.from = from;
    found.at = FindIn(block_.get(), from, end_, byte);
  }
  return found.at;
}

// Passing text a window at a time. The lines after the current one are
// passed where they lie in the block, without making each the current line:
// a window's stars and line ends are found together, and the pass is told
// of the stars in order while the walk counts the lines and checks their
// lengths at their LFs. A line's length is known only at its end, after
// the pass has seen its stars; so the line on which a pass stops is checked
// before the scanning goes on there, and a pass forgets what it saw on a
// line that proves too long.

namespace {

// A window of text being passed: where it starts, the places in it still to
// look at, and where the next window starts.
struct Window {
  std::size_t base;
  std::uint64_t places;
  std::size_t next;

  // The position of the next place, which is dropped from `places`.
  std::size_t Take() {
    const std::size_t at = base + LowestBit(places);
    places &= places - 1;
    return at;
  }

  // Adds `position` to the places if it lies in the window before `end`.
  void Add(std::size_t position, std::size_t end) {
    if (position - base < kWindowSize && position < end) {
      places |= std::uint64_t{1} << (position - base);
    }
  }

  // Drops the places before `position`, which may lie beyond the window.
  void SkipTo(std::size_t position) {
    if (position - base < kWindowSize) {
      places &= ~FirstBits(position - base);
    } else {
      places = 0;
      next = position;
    }
  }
};

// Tells `pass` of the run of stars that starts at `star` in `window`: of
// its first and its last star, as only they can belong to a mark. True
// when the pass stopped.
template <typename Pass>
bool TellStars(Pass& pass, const char* bytes, std::size_t star, Window& window) {
  if (pass.AtStar(star)) return true;
  if (bytes[star + 1] != '*') return false;
  const std::size_t last = star + StarRun(bytes + star) - 1;
  window.SkipTo(last + 1);
  return pass.AtStar(last);
}

}  // namespace

template <typename Pass>
bool Scanner::PassInLine(Pass& pass) {
  // The text ends at lineEnd_, before any NUL and the line end: only stars
  // are left to meet on it.
  const char* const bytes = block_.get();
  for (std::size_t base = pass.next; base < lineEnd_;) {
    Window window{base, StarsAndLineFeeds(bytes + base) & FirstBits(lineEnd_ - base),
                  base + kWindowSize};
    while (window.places != 0) {
      if (TellStars(pass, bytes, window.Take(), window)) return true;
    }
    base = window.next;
  }
  return false;
}

template <typename Pass>
Scanner::Walked Scanner::PassLines(Pass& pass) {
  const char* const bytes = block_.get();
  const std::size_t whole = WholeLinesEnd();
  const auto walks = [&](std::size_t start) { return start < whole && bytes[start] != kEndOfText; };
  // The walk works on copies that can stay in registers, and hands them
  // back where it ends.
  Pass walker = pass;
  std::size_t lineStart = next_;
  std::uint32_t line = lineNumber_ + 1;
  const auto leave = [&](std::size_t lf, bool stopped) {
    pass = walker;
    return EndWalk(pass, lineStart, line, lf, stopped);
  };
  if (!walks(lineStart)) return leave(kUnknown, false);
  if (walker.AtLineStart(lineStart, line)) return leave(kUnknown, true);
  // The next NUL, which ends the text of its line: rare, and known from the
  // search that SetCurrentLine makes anyway, so not looked for in windows.
  std::size_t nul = Find(nul_, '\0', lineStart);
  for (std::size_t base = lineStart; base < whole;) {
    Window window{base, StarsAndLineFeeds(bytes + base) & FirstBits(whole - base),
                  base + kWindowSize};
    window.Add(nul, whole);
    while (window.places != 0) {
      const std::size_t at = window.Take();
      if (bytes[at] == '*') {
        if (TellStars(walker, bytes, at, window)) return leave(kUnknown, true);
      } else if (bytes[at] == '\0') {
        // The rest of the line is not text.
        const std::size_t lf = FindIn(bytes, at, whole, '\n');
        window.SkipTo(lf);
        nul = Find(nul_, '\0', lf);
        window.Add(nul, whole);
      } else if (IsTooLong(at - lineStart, kSourceLineLimit) &&
                 IsTooLong(LineLength(lineStart, at), kSourceLineLimit)) {
        walker.LineRejected();
        return leave(at, false);
      } else {
        lineStart = at + 1;
        ++line;
        if (!walks(lineStart)) return leave(kUnknown, false);
        if (walker.AtLineStart(lineStart, line)) return leave(kUnknown, true);
      }
    }
    base = window.next;
  }
  // The last whole line ends the walk through its LF, above.
  return leave(kUnknown, false);
}

template <typename Pass>
Scanner::Walked Scanner::EndWalk(Pass& pass, std::size_t start, std::uint32_t number,
                                 std::size_t lf, bool stopped) {
  next_ = start;
  lineNumber_ = number - 1;
  if (lf == kUnknown) lf = FindIn(block_.get(), stopped ? pass.stop : start, end_, '\n');
  ReadNextLine(lf);
  if (!stopped) return Walked::kHandedOver;
  // The line's length decides only now whether it is scanned at all.
  if (stop_ != ScanStop::kNone) {
    pass.LineRejected();
    return Walked::kHandedOver;
  }
  pos_ = pass.stop;
  return Walked::kStopped;
}

std::size_t Scanner::WholeLinesEnd() {
  if (wholeLinesEnd_ == kUnknown) {
    // Lines before next_ are done with, and the current line's LF may be
    // overwritten already.
    const std::size_t lf = std::string_view(block_.get() + next_, end_ - next_).rfind('\n');
    wholeLinesEnd_ = lf == std::string_view::npos ? next_ : next_ + lf + 1;
  }
  return wholeLinesEnd_;
}

// Passes comments and what lies between them, up to a token: told the
// stars inside comments; between comments (depth 0) it passes blanks and
// line ends itself, and stops on anything else but a "(*".
struct Scanner::CommentPass {
  const char* bytes;
  std::size_t next;         // where the text not passed yet starts
  std::uint32_t line;       // the number of the line it is on
  std::uint32_t openedOn;   // the line of the outermost open comment
  std::uint64_t depth = 1;  // of nested comments; 0 between comments
  std::size_t stop = 0;     // where it stopped
  // The state at the start of the line being walked, taken up again when
  // that line proves too long.
  std::uint64_t lineDepth = 0;
  std::uint32_t lineOpenedOn = 0;

  bool AtStar(std::size_t star) {
    if (star < next) return false;  // the "*" of a "(*" that PassGap passed
    // Only a "(" not passed yet opens a comment; at a line's start there may
    // be no byte before `next` in the block at all.
    if (star > next && bytes[star - 1] == '(') {
      ++depth;
      next = star + 1;
      return false;
    }
    const bool closes = bytes[star + 1] == ')';
    next = star + (closes ? 2 : 1);
    return closes && --depth == 0 && PassGap();
  }

  bool AtLineStart(std::size_t start, std::uint32_t number) {
    line = number;
    lineDepth = depth;
    lineOpenedOn = openedOn;
    next = start;
    return depth == 0 && PassGap();
  }

  void LineRejected() {
    depth = lineDepth;
    openedOn = lineOpenedOn;
  }

  // Between comments: passes blanks from `next`. False when the line's text
  // ends next or a comment opens, which the walk goes on with; true, with
  // `stop` there, on anything else.
  bool PassGap() {
    std::size_t at = next;
    while (IsBlank(bytes[at])) ++at;
    next = at;
    if (bytes[at] == '(' && bytes[at + 1] == '*') {
      depth = 1;
      openedOn = line;
      next = at + 2;
      return false;
    }
    // The CR of a CR LF is still there in walked lines; the current line's
    // text ends in a NUL.
    const bool lineEnds =
        bytes[at] == '\n' || bytes[at] == '\0' || (bytes[at] == '\r' && bytes[at + 1] == '\n');
    if (!lineEnds) stop = at;
    return !lineEnds;
  }
};

// Looks for the next "<*" or "*>" that starts at or after `next`.
struct Scanner::MarkSearch {
  const char* bytes;
  Mark mark;
  std::size_t next;
  std::size_t stop = 0;  // just past the mark found

  bool AtStar(std::size_t star) {
    const bool found =
        mark == Mark::kCloser ? bytes[star + 1] == '>' : star > next && bytes[star - 1] == '<';
    if (found) stop = mark == Mark::kCloser ? star + 2 : star + 1;
    return found;
  }

  bool AtLineStart(std::size_t start, std::uint32_t) {
    next = start;
    return false;
  }

  void LineRejected() {}
};

void Scanner::SkipToToken() {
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

bool Scanner::PassNonToken() {
  if (Current() == '\0') {
    ReadNextLine();
  } else if (LookingAt('(', '*')) {
    SkipComments();
  } else if (LookingAt('<', '*')) {
    EnterPragma();
  } else {
    return false;
  }
  return true;
}

void Scanner::SkipComments() {
  // Nesting is counted, not recursed into: sources may nest comments deeper
  // than any stack.
  CommentPass pass{block_.get(), pos_ + 2, lineNumber_, lineNumber_};
  for (;;) {
    if (PassInLine(pass) || PassLines(pass) == Walked::kStopped) break;
    // A line that the walk does not pass is current now.
    if (pass.depth > 0 && Current() == kEndOfText) {
      NoteUnclosed(Unclosed::kComment, pass.openedOn);
      return;
    }
    if (pass.AtLineStart(pos_, lineNumber_)) break;
  }
  pos_ = pass.stop;
}

Token Scanner::NextAfterSkipping(std::size_t limit) {
  for (;;) {
    SkipToToken();
    if (directives_.empty()) return ReadToken(limit);
    ActOnDirectiveWord(ReadToken(kPragmaWordLimit));
  }
}

bool Scanner::PassTo(char token) {
  // Between tokens that need a closer look (line ends, comments, pragmas,
  // the end of the text) the bytes are passed in bulk: identifiers and
  // other tokens need no telling apart here.
  for (;;) {
    // The NUL that ends the line's text stops the search, and the block has
    // room for what is read past it.
    pos_ += PassStop(block_.get() + pos_, token);
    const char* at = block_.get() + pos_;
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

void Scanner::EnterPragma() {
  pos_ += 2;
  directives_.push_back({Directive::kPragma, lineNumber_});
}

void Scanner::EnterSection(Directive section, std::uint32_t line) {
  directives_.push_back({section, line});
  SkipPast(Mark::kOpener);
}

bool Scanner::SkipPast(Mark mark) {
  MarkSearch search{block_.get(), mark, pos_};
  for (;;) {
    if (Current() == kEndOfText) {
      if (!directives_.empty()) NoteUnclosed(directives_.back());
      return false;
    }
    if (PassInLine(search) || PassLines(search) == Walked::kStopped) break;
    search.AtLineStart(pos_, lineNumber_);
  }
  pos_ = search.stop;
  if (mark == Mark::kOpener) openerLine_ = lineNumber_;
  return true;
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

}  // namespace m2order
