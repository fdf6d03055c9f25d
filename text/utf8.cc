// SPDX-License-Identifier: Apache-2.0
#include "text/utf8.h"

namespace m2order {
namespace {

// Decodes one sequence at a time: the lead byte fixes the length and the smallest value allowed,
// and the continuation bytes add six bits each. The caller's position and code point are written
// only on success.
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t* pos, char32_t* codePoint) {
  const auto lead = static_cast<unsigned char>(text[*pos]);
  std::size_t length;
  char32_t value;
  char32_t least;  // the smallest code point of this length: below it is overlong
  if (lead < 0x80) {
    *codePoint = lead;
    ++*pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return false;
  }
  // The subtraction cannot wrap, as *pos lies inside the text.
  if (text.size() - *pos < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[*pos + i]);
    if (!IsContinuation(byte)) return false;
    // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte & 0x3F);
  }
  // C0 80 decodes to 0, below 0x80, and is refused.
  if (value < least || value > kLastCodePoint) return false;
  *codePoint = value;
  *pos += length;
  return true;
}

}  // namespace m2order
