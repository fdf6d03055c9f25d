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

#include <cstdint>
#include <vector>

#include "os/line_reader.h"
#include "text/text.h"

namespace m2order {

// Stands at the start of the line buffer once the text is exhausted. The same
// byte met in a source where a token could start ends the text as well.
inline constexpr char kEndOfText = '\x1a';

// Capacity of the first word of a pragma.
inline constexpr std::size_t kWord = 64;

// A pragma or conditional section being passed over, innermost last.
enum class Directive : std::uint8_t {
  kPragma,         // waiting for the pragma's first word
  kSection,        // a section opened by a pragma; waiting for the word after its next "<*"
  kNestedSection,  // the same, for a section opened inside another section
};

// Why the scanner stopped reading its input.
enum class ScanStop : std::uint8_t {
  kNone,         // still reading
  kEndOfInput,   // the last line was read
  kLineTooLong,  // a line of kSourceLine characters or more; stopLine tells which
  kReadError,    // the input failed; readError holds the errno value
};

struct Scanner {
  Text<kSourceLine> lineBuffer;  // the current line, NUL-terminated
  std::uint32_t scanPos = 0;     // next character to examine in lineBuffer
  LineReader* input = nullptr;
  ScanStop stop = ScanStop::kNone;
  std::uint32_t stopLine = 0;
  int readError = 0;
  // Pending directives. Kept here rather than on the call stack so that
  // nesting depth is bounded by memory only.
  std::vector<Directive> directives;
};

// Attaches `scanner` to `input`, which must be at the start of a source. Reads nothing yet.
void OpenScanner(Scanner& scanner, LineReader& input);

// Delivers the next token into `token` (capacity 2 or more): an identifier (a
// letter followed by letters, digits, "_" and "$" on the same line, cut at the
// token's capacity; the rest comes out as further tokens) with `isIdentifier`
// true, or one other character with `isIdentifier` false. At the end of the
// text the token is empty, `isIdentifier` false, and stays so on every later
// call.
void NextToken(Scanner& scanner, TextRef token, bool& isIdentifier);

// Reads the next line into the line buffer and sets scanPos to 0. When no
// line is left, or the line is too long, or the input fails, the buffer holds
// kEndOfText instead and nothing more is ever read.
void RefillLine(Scanner& scanner);

// Moves scanPos to the start of the next token: past blanks, line ends and
// comments. A "<*" found on the way is entered with SkipPragma and passing
// over goes on; the token reached is then the first word of the innermost
// pragma entered.
void SkipSeparators(Scanner& scanner);

// Passes over the comment whose "(*" is at scanPos, nested comments included.
// Stops after its "*)" or on kEndOfText.
void SkipComment(Scanner& scanner);

}  // namespace m2order

#endif  // M2ORDER_SCANNER_SCANNER_H_
