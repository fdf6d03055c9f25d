// SPDX-License-Identifier: Apache-2.0
#include "text/text.h"

namespace m2order {

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

}  // namespace m2order
