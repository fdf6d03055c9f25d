// SPDX-License-Identifier: Apache-2.0
// Reading UTF-8.
#ifndef M2ORDER_TEXT_UTF8_H_
#define M2ORDER_TEXT_UTF8_H_

#include <cstddef>
#include <string_view>

namespace m2order {

// Decodes the UTF-8 sequence at text[*pos], REQUIRES: *pos < text.size().
// Returns true, sets *codePoint and moves *pos past the sequence; returns
// false, changing nothing, when no sequence starts there: a cut sequence, a
// stray continuation byte, an overlong form or a code point past U+10FFFF.
// The surrogates U+D800 to U+DFFF are decoded like other code points (as
// WTF-8 writes Windows names); callers that want Unicode text reject them.
bool DecodeUtf8(std::string_view text, std::size_t* pos, char32_t* codePoint);

// True for the code points U+D800 to U+DFFF, which Unicode text never holds.
constexpr bool IsSurrogate(char32_t codePoint) {
  return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

}  // namespace m2order

#endif  // M2ORDER_TEXT_UTF8_H_
