// SPDX-License-Identifier: Apache-2.0
// The token scanner as it was before it passed comments and directives a
// window of bytes at a time, kept unchanged as the reference that tests and
// the scanner fuzzer hold Scanner to: the same tokens, the same stop and
// stop line, the same unclosed comment, pragma or section and its line.
// Only its name differs.
#ifndef M2ORDER_TESTS_REFERENCE_SCANNER_H_
#define M2ORDER_TESTS_REFERENCE_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "os/byte_source.h"
#include "scanner/scanner.h"
#include "text/text.h"

namespace m2order::test {

class ReferenceScanner {
 public:
  ReferenceScanner() = default;
  ReferenceScanner(const ReferenceScanner&) = delete;
  ReferenceScanner& operator=(const ReferenceScanner&) = delete;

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
  // The source is read in blocks of this many bytes.
  static constexpr std::size_t kBlockSize = 65536;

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

  char Current() const { return block_[pos_]; }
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
  // Reads on to the end of a line that is already known to be too long, and
  // sets stop_.
  void PassLongLine();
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
  // Passes over the comment whose "(*" is at pos_, nested comments included.
  void SkipComment();
  // Moves on as ReadNextLine does, but passes lines that hold no "*", which
  // every comment and pragma mark holds, by their line ends alone: they are
  // counted and their lengths checked. A line that starts with kEndOfText or
  // does not lie whole in block_ becomes the current line all the same.
  void NextLineWithStar();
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

  ByteSource* source_ = nullptr;
  bool sourceEnded_ = false;
  // The bytes read from the source: [0, end_) of kBlockSize, and one byte
  // more for the NUL after a last line that has no LF. The current line's
  // text ends at lineEnd_, where a NUL is written over its line end or
  // already stands: the sentinel every scan loop stops on.
  std::unique_ptr<char[]> block_;
  std::size_t end_ = 0;
  std::size_t next_ = 0;          // where the line after the current one starts
  std::size_t lineEnd_ = 0;       // where the current line's text ends
  std::size_t pos_ = 0;           // the next byte to examine
  Found nul_;                     // the next NUL byte in the source
  Found star_;                    // the next "*"
  std::uint32_t lineNumber_ = 0;  // of the current line
  std::uint32_t openerLine_ = 0;  // of the "<*" the last search found
  ScanStop stop_ = ScanStop::kNone;
  std::uint32_t stopLine_ = 0;
  int readError_ = 0;
  Unclosed unclosed_ = Unclosed::kNone;
  std::uint32_t unclosedLine_ = 0;
  // Pending directives, innermost last. Kept here rather than on the call
  // stack so that nesting depth is bounded by memory only.
  std::vector<Pending> directives_;
};

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_REFERENCE_SCANNER_H_
