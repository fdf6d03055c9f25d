// SPDX-License-Identifier: Apache-2.0
// The token scanner: reads one Modula-2 source a line at a time and hands it
// out as identifiers and one-character tokens, passing over blanks, line
// ends, nested comments "(* ... *)", pragmas "<* ... *>" and whole
// conditional-compilation sections "<* IF ... *> ... <* END *>".
//
// It knows only what reading import clauses needs: no strings, no numbers,
// no multi-character operators. Every character that cannot start an
// identifier is a token of its own.
#ifndef M2ORDER_SCANNER_SCANNER_H_
#define M2ORDER_SCANNER_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "os/byte_source.h"
#include "os/line_reader.h"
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
  Scanner() = default;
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

  char Current() const { return line_[pos_]; }
  bool LookingAt(char first, char second) const;
  // Reads the token that starts at pos_.
  Token ReadToken(std::size_t limit);
  // Reads the next line into line_ and sets pos_ to 0. When no line is left,
  // the line is too long or the source fails, line_ holds kEndOfText instead
  // and nothing more is ever read.
  void ReadNextLine();
  // Moves pos_ to the start of the next token: past blanks, line ends and
  // comments. A "<*" met on the way is entered with EnterPragma, so the
  // token reached is then the first word of the innermost pragma entered.
  void SkipToToken();
  // Passes over the comment whose "(*" is at pos_, nested comments included.
  void SkipComment();
  // Moves past the "<*" at pos_; the pragma waits for its first word.
  void EnterPragma();
  // Opens a conditional section whose "<*" stands on line `line`: passes
  // over text up to its next "<*".
  void EnterSection(Directive section, std::uint32_t line);
  // Hands `word`, read after the innermost pending "<*", to the directive
  // waiting for it, and passes over what that word decides: the rest of a
  // pragma, or text up to the next "<*" of a section.
  void ActOnDirectiveWord(Token word);
  // Moves pos_ just past the next occurrence of `pattern` ("<*" or "*>"),
  // reading further lines as needed; an occurrence never spans a line end.
  // Stops on kEndOfText where a search would begin, and then returns false.
  bool SkipPast(std::string_view pattern);
  // Notes, unless something is noted already, that the text ended inside
  // the pending directives, or inside `inner` when none is pending.
  void NoteUnclosed(Unclosed inner, std::uint32_t line);
  void NoteUnclosed(Pending inner);

  std::optional<LineReader> reader_;
  // The current line, NUL-terminated; the NUL is the sentinel every scan
  // loop stops on. A NUL byte in the line ends it early.
  char line_[kSourceLineLimit] = {};
  std::uint32_t pos_ = 0;         // the next character to examine in line_
  std::uint32_t lineNumber_ = 0;  // of the line in line_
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

}  // namespace m2order

#endif  // M2ORDER_SCANNER_SCANNER_H_
