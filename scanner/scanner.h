// SPDX-License-Identifier: Apache-2.0
// The token scanner: reads one Modula-2 source in large blocks, scans it line
// by line where it lies, and hands it out as identifiers and one-character
// tokens, passing over blanks, line ends, nested comments "(* ... *)",
// pragmas "<* ... *>" and whole conditional-compilation sections
// "<* IF ... *> ... <* END *>".
//
// A line is the bytes up to the next LF; a CR directly before the LF belongs
// to the line end; a CR elsewhere, NUL and 0x1A are ordinary bytes; the last
// line needs no LF. A NUL byte ends the text of its line for the scanner.
//
// It knows only what reading import clauses needs: no strings, no numbers,
// no multi-character operators. Every character that cannot start an
// identifier is a token of its own.
#ifndef M2ORDER_SCANNER_SCANNER_H_
#define M2ORDER_SCANNER_SCANNER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "os/byte_source.h"
#include "scanner/byte_masks.h"
#include "text/text.h"

namespace m2order {

struct Token {
  std::string_view text;  // empty at the end of the text
  bool isIdentifier = false;

  bool AtEnd() const { return !isIdentifier && text.empty(); }
  bool Is(std::string_view single) const { return !isIdentifier && text == single; }
};

// Why the scanner stopped reading its source.
enum class ScanStop : std::uint8_t {
  kNone,         // still reading, or never started
  kEndOfInput,   // the last line was read
  kLineTooLong,  // a line of kSourceLineLimit characters or more; see stopLine()
  kReadError,    // the source failed; see readError()
};

// A comment, pragma or conditional section that the end of the text left open.
enum class Unclosed : std::uint8_t { kNone, kComment, kPragma, kSection };

class Scanner {
 public:
  // The source is read in blocks of this many bytes.
  static constexpr std::size_t kBlockSize = 65536;
  // The first read of the first source asks for this many bytes at most.
  // The first read of each later one asks for as much as the source before
  // it was read to, a quarter more, in whole kPageSize units; each later
  // read for four times as many as the one before, up to the block's room.
  // An import section mostly lies in a source's first few kilobytes, and
  // the sources of one program are much alike: a large source need not be
  // copied whole to read it, nor read twice where the last one was not.
  static constexpr std::size_t kFirstReadSize = 8192;
  static constexpr std::size_t kPageSize = 4096;

  // Reads sources in blocks of `blockSize` bytes. Any size above
  // kSourceLineLimit scans alike; tests use small ones to cross block
  // boundaries often.
  explicit Scanner(std::size_t blockSize = kBlockSize);
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Starts on `source`, from its beginning; reads nothing yet. The source
  // must outlive the scanning.
  void Start(ByteSource& source);

  // The next token: an identifier (a letter followed by letters, digits, "_"
  // and "$" on the same line) cut to `limit` characters, the rest coming out
  // as further tokens; or one other character. At the end of the text the
  // token is empty, and stays so on every later call. `limit` is at least 2.
  // The token's text stays valid until the next call.
  Token Next(std::size_t limit = kNameLimit);

  // Passes over tokens up to and including the next `token`, a character
  // token; returns false when the text ends first. The same as calling Next
  // until it returns `token` or ends, only quicker.
  // REQUIRES: `token` is not a letter, a digit, "_", "$", a blank, "(", "<",
  // NUL or 0x1A.
  bool PassTo(char token);

  // The number of the line the last token came from.
  std::uint32_t line() const { return lineNumber_; }

  ScanStop stop() const { return stop_; }
  // The number of the line that was too long, after kLineTooLong.
  std::uint32_t stopLine() const { return stopLine_; }
  // The errno value of the failure, after kReadError.
  int readError() const { return readError_; }

  // What the end of the text left open, the outermost when several were,
  // and the line where it opened.
  Unclosed unclosed() const { return unclosed_; }
  std::uint32_t unclosedLine() const { return unclosedLine_; }

 private:
  // A pragma or conditional section being passed over.
  enum class Directive : std::uint8_t {
    kPragma,         // waiting for the pragma's first word
    kSection,        // waiting for the word after the next "<*" of a section
    kNestedSection,  // the same, for a section opened inside another section
  };
  struct Pending {
    Directive directive;
    std::uint32_t line;  // where its "<*" stands
  };
  // What a pragma or section search looks for.
  enum class Mark : std::uint8_t { kOpener, kCloser };  // "<*", "*>"

  // Where the next occurrence of one byte value lies in block_: a search
  // from any position in [from, at] finds `at`, and end_ stands for none.
  // Emptied whenever block_ is refilled.
  struct Found {
    std::size_t from = 1;
    std::size_t at = 0;
  };

  // A position not worked out yet.
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  // What a byte means where a token could start: a blank to pass, the first
  // byte of something that may have to be passed (the NUL that ends the
  // line's text, "(" of "(*", "<" of "<*"), or the start of a token.
  enum class Lead : std::uint8_t { kToken, kBlank, kMaybePassed };
  static const std::array<Lead, 256> kLeads;

  char Current() const { return block_[pos_]; }
  // Next, where more than blanks stands before the token at pos_ (a line
  // end, a comment, a pragma) or a directive waits for it. Next itself
  // reads the other tokens, most of them, without the rest of the
  // scanner's machinery.
  Token NextAfterSkipping(std::size_t limit);
  bool LookingAt(char first, char second) const;
  // Reads the token that starts at pos_.
  Token ReadToken(std::size_t limit);
  // Makes the next line the current one, its text NUL-terminated where it
  // lies, and sets pos_ to its start. When no line is left, the line is too
  // long or the source fails, the current line is kEndOfText alone instead
  // and nothing more is ever read.
  void ReadNextLine();
  // The same, given `lf`: the first LF at or after next_ in block_, or end_.
  void ReadNextLine(std::size_t lf);
  // Makes the line at next_, which ends at `lf` (an LF, or end_ at the end
  // of the source), the current one. False, with stop_ set, when it is too
  // long.
  bool EnterLine(std::size_t lf);
  // The number of characters of the line from `start` to `lf`, as EnterLine
  // takes them.
  std::size_t LineLength(std::size_t start, std::size_t lf) const;
  // Makes [start, end) the text of the current line, cut at its first NUL,
  // and sets pos_ to its start.
  void SetCurrentLine(std::size_t start, std::size_t end);
  // Reads until the line at next_ ends in block_, given `lf` == end_, and
  // returns the position of its LF, or end_ when the source ends first. Sets
  // stop_ when no line is left, the source fails, or the line is too long
  // before its end is read.
  std::size_t ReadToLineEnd(std::size_t lf);
  // Ends the text at the line after the current one, which is too long:
  // counts it and sets stop_.
  void EndAtLongLine();
  // Moves the bytes from next_ on to the front of block_ and reads more of
  // the source behind them. False, with stop_ set, on a read error.
  bool Fill();
  // The position of the first `byte` at or after `from` in block_, or end_.
  std::size_t Find(Found& found, char byte, std::size_t from);
  // Moves pos_ to the start of the next token: past blanks, line ends and
  // comments. A "<*" met on the way is entered with EnterPragma, so the
  // token reached is then the first word of the innermost pragma entered.
  void SkipToToken();
  // Passes what stands at pos_ if it is the end of the line's text, a
  // comment or the "<*" of a pragma, and returns true; false when a token
  // starts there.
  bool PassNonToken();
  // Passes over the comment whose "(*" is at pos_, nested comments included,
  // and on over blanks, line ends and further comments: pos_ ends on a
  // token, a "<*" or kEndOfText.
  void SkipComments();

  // Passing text a window at a time. A pass (CommentPass, MarkSearch) is
  // told of the stars of the text in order, which every comment and pragma
  // mark holds, and of the start of each line it enters; it keeps what it
  // has seen, and stops when it has found what it passes over to.
  struct CommentPass;
  struct MarkSearch;
  // How a pass over whole lines ended.
  enum class Walked : std::uint8_t {
    kStopped,     // on a line now current, with pos_ where the pass stopped
    kHandedOver,  // a line it does not pass is current instead, or the text ended
  };
  // Tells `pass` of the stars from pass.next to the end of the current
  // line's text. True when it stopped there.
  template <typename Pass>
  bool PassInLine(Pass& pass);
  // Tells `pass` of the lines after the current one, and of their stars,
  // passing each by its LF: counted and its length checked, its text cut at
  // a NUL. A line that does not lie whole in block_ or starts with
  // kEndOfText is handed over to ReadNextLine, as is a line that proves too
  // long; `pass` then forgets what it saw on that line.
  template <typename Pass>
  Walked PassLines(Pass& pass);
  // Ends a walk on the line at `start`, the `number`th, making it the
  // current one the usual way, given its LF or kUnknown. When `pass`
  // stopped on it, pos_ goes where it stopped, unless the line is too long.
  template <typename Pass>
  Walked EndWalk(Pass& pass, std::size_t start, std::uint32_t number, std::size_t lf, bool stopped);
  // Where the last whole line in block_ ends: just past its LF.
  std::size_t WholeLinesEnd();

  // Moves past the "<*" at pos_; the pragma waits for its first word.
  void EnterPragma();
  // Opens a conditional section whose "<*" stands on line `line`: passes
  // over text up to its next "<*".
  void EnterSection(Directive section, std::uint32_t line);
  // Hands `word`, read after the innermost pending "<*", to the directive
  // waiting for it, and passes over what that word decides: the rest of a
  // pragma, or text up to the next "<*" of a section.
  void ActOnDirectiveWord(Token word);
  // Moves pos_ just past the next `mark`, reading further lines as needed;
  // a mark never spans a line end. Stops on kEndOfText where a search would
  // begin, and then returns false.
  bool SkipPast(Mark mark);
  // Notes, unless something is noted already, that the text ended inside
  // the pending directives, or inside `inner` when none is pending.
  void NoteUnclosed(Unclosed inner, std::uint32_t line);
  void NoteUnclosed(Pending inner);

  const std::size_t blockSize_;
  ByteSource* source_ = nullptr;
  bool sourceEnded_ = false;
  std::size_t readSize_ = 0;                    // the most the next read of the source asks for
  std::size_t firstReadSize_ = kFirstReadSize;  // for the next source
  std::size_t readBefore_ = 0;                  // the bytes of the source moved out of block_
  // The bytes read from the source: [0, end_) of blockSize_, one byte more
  // for the NUL after a last line that has no LF, and a window's worth that
  // windows read past the text. The current line's text ends at lineEnd_,
  // where a NUL is written over its line end or already stands: the
  // sentinel every scan loop stops on.
  std::unique_ptr<char[]> block_;
  std::size_t end_ = 0;
  std::size_t next_ = 0;                  // where the line after the current one starts
  std::size_t lineEnd_ = 0;               // where the current line's text ends
  std::size_t pos_ = 0;                   // the next byte to examine
  Found nul_;                             // the next NUL byte in the source
  std::size_t wholeLinesEnd_ = kUnknown;  // WholeLinesEnd() once known
  std::uint32_t lineNumber_ = 0;          // of the current line
  std::uint32_t openerLine_ = 0;          // of the "<*" the last search found
  ScanStop stop_ = ScanStop::kNone;
  std::uint32_t stopLine_ = 0;
  int readError_ = 0;
  Unclosed unclosed_ = Unclosed::kNone;
  std::uint32_t unclosedLine_ = 0;
  // Pending directives, innermost last. Kept here rather than on the call
  // stack so that nesting depth is bounded by memory only.
  std::vector<Pending> directives_;
};

// Compiled into Next and NextAfterSkipping: a call for every token cost more
// than measuring most identifiers does.
[[gnu::always_inline]] inline Token Scanner::ReadToken(std::size_t limit) {
  const char* start = block_.get() + pos_;
  if (!IsLetter(*start)) {
    if (*start == kEndOfText) return {};  // pos_ stays on the mark: every later call ends here too
    ++pos_;
    return {std::string_view(start, 1), false};
  }
  // The NUL that ends the line's text stops the measuring, and the block has
  // room for what is read past it; the cut comes after.
  const std::size_t length = std::min(IdentifierRun(start), limit);
  pos_ += length;
  return {std::string_view(start, length), true};
}

// In the header, so that it is compiled into its callers: it reads most
// tokens, and a call for each cost more than reading them.
inline Token Scanner::Next(std::size_t limit) {
  const char* const bytes = block_.get();
  std::size_t at = pos_;
  while (IsBlank(bytes[at])) ++at;
  pos_ = at;
  if (kLeads[static_cast<unsigned char>(bytes[at])] == Lead::kToken && directives_.empty()) {
    return ReadToken(limit);
  }
  return NextAfterSkipping(limit);
}

}  // namespace m2order

#endif  // M2ORDER_SCANNER_SCANNER_H_
