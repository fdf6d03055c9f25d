// SPDX-License-Identifier: Apache-2.0
// Path spelling for in-memory file systems in tests and fuzz targets.
#ifndef M2ORDER_TESTS_NORMAL_PATH_H_
#define M2ORDER_TESTS_NORMAL_PATH_H_

#include <string>
#include <string_view>

namespace m2order::test {

// `path` with "\" as "/", without "." and empty components, and with a
// leading "/" kept: one spelling for every way of writing the same path.
inline std::string NormalPath(std::string_view path) {
  std::string normal = !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : "";
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(begin, end - begin);
    if (!component.empty() && component != ".") {
      if (!normal.empty() && normal.back() != '/') normal += '/';
      normal += component;
    }
    begin = end + 1;
  }
  return normal;
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_NORMAL_PATH_H_
