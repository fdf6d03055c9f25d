// SPDX-License-Identifier: Apache-2.0
// The tool's limits, and the text rules shared across it.
//
// Names, paths, patterns and lines are plain strings. What the tool accepts
// is bounded by the limits below; each limit is checked, or a text cut to
// it, at the one place its rule applies.
#ifndef M2ORDER_TEXT_TEXT_H_
#define M2ORDER_TEXT_TEXT_H_

#include <cstddef>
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

// True for the characters trimming removes: space and horizontal tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks at both of its ends.
std::string_view Trim(std::string_view text);

// The first `limit` characters of `text`, or all of it when shorter.
constexpr std::string_view CutTo(std::string_view text, std::size_t limit) {
  return text.substr(0, limit);
}

}  // namespace m2order

#endif  // M2ORDER_TEXT_TEXT_H_
