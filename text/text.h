// SPDX-License-Identifier: Apache-2.0
// The tool's limits, and the text rules shared across it.
//
// Names, paths, patterns and lines are plain strings. What the tool accepts
// is bounded by the limits below; each limit is checked, or a text cut to
// it, at the one place its rule applies.
#ifndef M2ORDER_TEXT_TEXT_H_
#define M2ORDER_TEXT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace m2order {

// Module names, the argument, source paths and directory paths: a name or
// path must stay below this many characters (the file name Name.MOD, a
// directory of a redirection, a found source's path), and an identifier
// read from a source is cut to it.
inline constexpr std::size_t kNameLimit = 512;
// A source line of this many characters or more ends the source's text.
inline constexpr std::size_t kSourceLineLimit = 1024;
// Redirection patterns are cut to this many characters; a redirection's
// directory list is what follows its "=" within this many.
inline constexpr std::size_t kPatternLimit = 2048;
// A redirection-file line of this many characters or more ends the reading.
inline constexpr std::size_t kRedirectionLineLimit = 4096;
// The first word of a pragma is cut to this many characters.
inline constexpr std::size_t kPragmaWordLimit = 64;
// The redirection file's rules: those after this many are not read.
inline constexpr std::size_t kRedirections = 2048;
// The module table's slots. The last is never named: every module met once
// the others are taken maps to it, and is left out.
inline constexpr std::uint32_t kModuleSlots = 2048;

// Lines. A line is the bytes up to the next LF; a CR just before the LF
// belongs to the line end. A line of `limit` characters or more, its line
// end not counted, is too long.
//
// The length of the line whose bytes before its LF are `bytes`; `atLf` is
// false for a last line that ends without an LF, where a final CR is one of
// its characters.
constexpr std::size_t LineLength(std::string_view bytes, bool atLf) {
  return atLf && !bytes.empty() && bytes.back() == '\r' ? bytes.size() - 1 : bytes.size();
}
// True when a line of `length` characters is too long.
constexpr bool IsTooLong(std::size_t length, std::size_t limit) { return length >= limit; }
// True when `bytes` bytes without an LF among them are too long whatever
// follows, even when the last is a CR before an LF.
constexpr bool IsTooLongWithoutLf(std::size_t bytes, std::size_t limit) { return bytes > limit; }

// True for the characters trimming removes: space and horizontal tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks at both of its ends.
std::string_view Trim(std::string_view text);

// The texts of `parts`, one after the other.
std::string Concat(std::initializer_list<std::string_view> parts);

// Appends `byte` to *text as \xHH, its value in two hexadecimal digits.
void AppendHexByte(unsigned char byte, std::string* text);

// `text` with each byte outside printable ASCII written as \xHH, so that a
// message stays one line of text.
std::string Printable(std::string_view text);

// The first `limit` characters of `text`, or all of it when shorter.
constexpr std::string_view CutTo(std::string_view text, std::size_t limit) {
  return text.substr(0, limit);
}

}  // namespace m2order

#endif  // M2ORDER_TEXT_TEXT_H_
