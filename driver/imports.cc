// SPDX-License-Identifier: Apache-2.0
#include "driver/imports.h"

namespace m2order {

void ReadImports(Scanner& scanner, ByteSource& source, std::vector<ImportedName>* names) {
  names->clear();
  scanner.Start(source);
  scanner.PassTo(';');  // the module heading
  for (;;) {
    Token token = scanner.Next();
    if (!token.isIdentifier) {
      if (token.AtEnd()) return;
      continue;
    }
    if (token.text == "IMPORT") {
      for (;;) {
        token = scanner.Next();
        if (!token.isIdentifier) break;  // dropped
        names->push_back({std::string(token.text), scanner.line()});
        if (!scanner.Next().Is(",")) break;  // dropped, whatever it is
      }
    } else if (token.text == "FROM") {
      token = scanner.Next();
      if (!token.isIdentifier) return;
      names->push_back({std::string(token.text), scanner.line()});
      scanner.PassTo(';');
    } else {
      return;  // the import section is over
    }
  }
}

}  // namespace m2order
