#include "scanner/directives.h"

namespace m2order {

void SkipPragma(Scanner& scanner) {
  scanner.scanPos += 2;
  scanner.directives.push_back(Directive::kPragma);
}

void SkipConditional(Scanner& scanner, Directive section) {
  scanner.directives.push_back(section);
  SkipPast(scanner, "<*");
}

void SkipPast(Scanner& scanner, std::string_view pattern) {
  for (;;) {
    if (scanner.lineBuffer[scanner.scanPos] == kEndOfText) return;
    const std::string_view rest = scanner.lineBuffer.view().substr(scanner.scanPos);
    const std::size_t at = rest.find(pattern);
    if (at != std::string_view::npos) {
      scanner.scanPos += static_cast<std::uint32_t>(at + pattern.size());
      return;
    }
    RefillLine(scanner);
  }
}

void TakeDirectiveWord(Scanner& scanner, std::string_view word, bool isIdentifier) {
  std::vector<Directive>& pending = scanner.directives;
  if (word.empty()) {
    // The end of the text ends every open pragma and section at once.
    pending.clear();
    return;
  }
  const Directive top = pending.back();
  if (top == Directive::kPragma) {
    pending.pop_back();
    if (isIdentifier && word == "IF") {
      SkipConditional(scanner, Directive::kSection);
    } else if (!isIdentifier && word == "*" && scanner.lineBuffer[scanner.scanPos] == '>') {
      ++scanner.scanPos;  // the empty pragma "<* *>"
    } else {
      SkipPast(scanner, "*>");
    }
    return;
  }
  // Inside a section: only IF and END matter; any other word or token just
  // moves the search on to the next "<*".
  if (isIdentifier && word == "IF") {
    SkipConditional(scanner, Directive::kNestedSection);
  } else if (isIdentifier && word == "END") {
    pending.pop_back();
    SkipPast(scanner, "*>");
    if (top == Directive::kNestedSection) SkipPast(scanner, "<*");
  } else {
    SkipPast(scanner, "<*");
  }
}

}  // namespace m2order
