// SPDX-License-Identifier: Apache-2.0
// Renders what the scanner makes of a source, for scanner tests.
#ifndef M2ORDER_TESTS_SCAN_H_
#define M2ORDER_TESTS_SCAN_H_

#include <string>

#include "scanner/scanner.h"
#include "testing/memory_source.h"
#include "tests/test_support.h"

namespace m2order::test {

// The tokens `scanner` hands out up to the end of the text, each in
// brackets: an identifier as [Name], any other token as <c>, control bytes
// and bytes from 0x80 up as <\xHH>. Identifiers are cut to `limit` characters.
inline std::string Tokens(Scanner& scanner, std::size_t limit = 512) {
  std::string rendered;
  for (;;) {
    const Token token = scanner.Next(limit);
    const std::string_view text = token.text;
    if (token.AtEnd()) return rendered;
    if (token.isIdentifier) {
      rendered += "[" + std::string(text) + "]";
    } else {
      const auto c = static_cast<unsigned char>(text[0]);
      rendered +=
          "<" + (c < 0x20 || c >= 0x7F ? Escaped(text.substr(0, 1)) : std::string(text)) + ">";
    }
  }
}

// The tokens of `source`, handed to the scanner in reads of `chunk` bytes,
// rendered as by Tokens.
inline std::string Scan(const std::string& source, std::size_t limit = 512, std::size_t chunk = 7) {
  MemorySource bytes(source, chunk);
  Scanner scanner;
  scanner.Start(bytes);
  return Tokens(scanner, limit);
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_SCAN_H_
