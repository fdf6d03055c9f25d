// SPDX-License-Identifier: Apache-2.0
#include "driver/imports.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace m2order {
namespace {

// The words that end an import section in a Modula-2 module: those that
// start a declaration, the module body or its end, and EXPORT, which a
// definition module's import section may come before.
constexpr std::array<std::string_view, 11> kSectionEnds = {
    "ABSTRACT", "BEGIN",     "CLASS",  "CONST", "END", "EXPORT",
    "MODULE",   "PROCEDURE", "TRACED", "TYPE",  "VAR",
};

bool EndsSection(std::string_view word) {
  return std::find(kSectionEnds.begin(), kSectionEnds.end(), word) != kSectionEnds.end();
}

// One reading of an import section. The clauses are read as they always
// have been, whatever their tokens; beside that, the first token that
// breaks the clause it stands in is noted, so that a section that then ends
// can be told where it went astray.
class SectionReader {
 public:
  SectionReader(Scanner& scanner, const ImportForms& forms, ImportedNames* names, StrayEnd* stray)
      : scanner_(scanner), forms_(forms), names_(*names), stray_(*stray) {}

  void Read() {
    scanner_.PassTo(';');  // the module heading
    for (;;) {
      Token token = Take();
      if (!token.isIdentifier) {
        if (token.AtEnd()) return EndAtTextEnd();
        continue;
      }
      if (token.text == "IMPORT") {
        departure_.reset();
        ReadImportList();
      } else if (token.text == "FROM") {
        departure_.reset();
        token = Take();
        if (token.AtEnd()) return EndAtTextEnd();
        if (!token.isIdentifier) return EndAstray(Note(token));
        names_.Add(token.text, scanner_.line());
        scanner_.PassTo(';');
      } else if (departure_) {
        return EndAstray(*departure_);
      } else if (!EndsSection(token.text)) {
        return EndAstray(Note(token));
      } else {
        return;
      }
    }
  }

 private:
  // The names after IMPORT, up to the ";" that ends the list or the first
  // token that breaks it, which is dropped.
  void ReadImportList() {
    for (;;) {
      Token token = Take();
      if (!token.isIdentifier) {
        Depart(Note(token));
        return;
      }
      // Copied while its text is the scanner's; the alias form takes it back.
      names_.Add(token.text, scanner_.line());
      Token after = Take();
      if (after.Is(":")) {
        const std::uint32_t line = scanner_.line();
        Token equals = Take();
        if (!equals.Is("=")) {
          Depart({":", line, false});
          pending_ = equals;  // read as the token after the dropped ":"
          return;
        }
        if (!forms_.aliases) {
          Depart({":=", line, true});
          return;
        }
        // "alias := Module": the module stands after the alias.
        names_.DropLast();
        token = Take();
        if (!token.isIdentifier) {
          Depart(Note(token));
          return;
        }
        names_.Add(token.text, scanner_.line());
        after = Take();
      }
      if (after.Is(",")) continue;
      if (!after.Is(";")) Depart(Note(after));
      return;
    }
  }

  // The next token: one read ahead and handed back, or the scanner's next.
  Token Take() {
    if (pending_) return *std::exchange(pending_, std::nullopt);
    return scanner_.Next();
  }

  StrayEnd Note(const Token& token) const { return {std::string(token.text), scanner_.line()}; }

  // Notes where the clause being read broke, unless it broke before; the end
  // of the text breaks nothing.
  void Depart(StrayEnd where) {
    if (!departure_ && !where.found.empty()) departure_ = std::move(where);
  }

  void EndAtTextEnd() {
    if (departure_) EndAstray(*departure_);
  }

  void EndAstray(StrayEnd where) { stray_ = std::move(where); }

  Scanner& scanner_;
  const ImportForms& forms_;
  ImportedNames& names_;
  StrayEnd& stray_;
  std::optional<Token> pending_;
  // Where the clause being read, or the last one read, broke.
  std::optional<StrayEnd> departure_;
};

}  // namespace

void ReadImports(Scanner& scanner, ByteSource& source, const ImportForms& forms,
                 ImportedNames* names, StrayEnd* stray) {
  names->Clear();
  *stray = StrayEnd();
  scanner.Start(source);
  SectionReader(scanner, forms, names, stray).Read();
}

}  // namespace m2order
