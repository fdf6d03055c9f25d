// SPDX-License-Identifier: Apache-2.0
// Reading UTF-8, byte sequence by byte sequence.
#ifndef M2ORDER_TEXT_UTF8_H_
#define M2ORDER_TEXT_UTF8_H_

#include <cstddef>
#include <string_view>

namespace m2order {

// Decodes the sequence that starts at text[*pos] and moves *pos past it.
// Returns false, leaving *pos, when no UTF-8 sequence starts there: a cut
// sequence, a stray continuation byte, an overlong form or a code point
// past U+10FFFF. An encoded surrogate (U+D800 to U+DFFF) is decoded: where
// it is no character, IsSurrogate tells the caller.
// REQUIRES: *pos < text.size().
bool DecodeUtf8(std::string_view text, std::size_t* pos, char32_t* codePoint);

constexpr bool IsSurrogate(char32_t codePoint) {
  return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

}  // namespace m2order

#endif  // M2ORDER_TEXT_UTF8_H_
