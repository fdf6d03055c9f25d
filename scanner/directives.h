// Passing over pragmas and conditional-compilation sections.
//
// A pragma "<* word ... *>" is passed over up to its "*>". One whose first
// word is IF opens a conditional section, which is passed over whole up to
// its matching END pragma, whatever its condition and branches say: inside a
// section only the words right after each "<*" are looked at, so IF nests
// and END closes. The words are read with NextToken, which may meet further
// pragmas first; the scanner's directive stack keeps track of all of them.
#ifndef M2ORDER_SCANNER_DIRECTIVES_H_
#define M2ORDER_SCANNER_DIRECTIVES_H_

#include <string_view>

#include "scanner/scanner.h"

namespace m2order {

// Enters the pragma whose "<" is at scanPos: moves past the "<*" and waits
// for its first word.
void SkipPragma(Scanner& scanner);

// Hands the word read after the innermost pending "<*" (a token of capacity
// kWord) to the directive waiting for it, and passes over what that word
// decides: the rest of a pragma, or text up to the next "<*" of a section.
void TakeDirectiveWord(Scanner& scanner, std::string_view word, bool isIdentifier);

// Opens a conditional section: passes over text up to its next "<*".
void SkipConditional(Scanner& scanner, Directive section);

// Moves scanPos just past the next occurrence of `pattern` ("<*" or "*>"),
// reading further lines as needed; an occurrence never spans a line end.
// Stops on kEndOfText where a search would begin.
void SkipPast(Scanner& scanner, std::string_view pattern);

}  // namespace m2order

#endif  // M2ORDER_SCANNER_DIRECTIVES_H_
