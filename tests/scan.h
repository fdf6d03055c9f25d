// Renders what the scanner makes of a source, for scanner tests.
#ifndef M2ORDER_TESTS_SCAN_H_
#define M2ORDER_TESTS_SCAN_H_

#include <cstdio>
#include <string>
#include <vector>

#include "os/line_reader.h"
#include "scanner/scanner.h"
#include "tests/test_support.h"

namespace m2order::test {

// The tokens of `source` up to the end of the text, each in brackets: an
// identifier as [Name], any other token as <c>, control bytes and bytes from
// 0x80 up as <\xHH>. Tokens come from a text of `capacity` characters.
inline std::string Scan(const std::string& source, std::size_t capacity = 512) {
  StringSource bytes(source);
  LineReader lines(bytes);
  Scanner scanner;
  OpenScanner(scanner, lines);
  std::vector<char> storage(capacity);
  TextRef token(storage.data(), capacity);
  std::string rendered;
  for (;;) {
    bool isIdentifier = false;
    NextToken(scanner, token, isIdentifier);
    const std::string_view text = token.view();
    if (text.empty()) return rendered;
    if (isIdentifier) {
      rendered += "[" + std::string(text) + "]";
    } else {
      const auto c = static_cast<unsigned char>(text[0]);
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      rendered += "<" + (c < 0x20 || c >= 0x7F ? std::string(hex) : std::string(text)) + ">";
    }
  }
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_SCAN_H_
