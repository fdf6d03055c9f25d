// SPDX-License-Identifier: Apache-2.0
#include "text/text.h"

namespace m2order {

// Small helpers that trim, join and escape text. Trim returns a view into its argument, so it is
// valid only as long as those bytes are; Concat and Printable return new strings.
std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  // Adding up the sizes first lets one allocation hold the whole result.
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text.append(part);
  return text;
}

void AppendHexByte(unsigned char byte, std::string* text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  text->append("\\x").push_back(kHexDigits[byte >> 4]);
  text->push_back(kHexDigits[byte & 0xF]);
}

std::string Printable(std::string_view text) {
  std::string printable;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      // A backslash is copied unescaped, so the result is meant for reading, not for decoding.
      printable.push_back(c);
    } else {
      AppendHexByte(byte, &printable);
    }
  }
  return printable;
}

}  // namespace m2order
