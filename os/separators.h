// SPDX-License-Identifier: Apache-2.0
// What separates the components of a path the users' source trees and
// command lines were written with: "\" and "/" alike, on every system.
#ifndef M2ORDER_OS_SEPARATORS_H_
#define M2ORDER_OS_SEPARATORS_H_

#include <string_view>

namespace m2order {

// Every separator, for find_first_of and the like.
inline constexpr std::string_view kSeparators = "/\\";

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace m2order

#endif  // M2ORDER_OS_SEPARATORS_H_
