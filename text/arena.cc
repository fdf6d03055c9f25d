// SPDX-License-Identifier: Apache-2.0
#include "text/arena.h"

#include <algorithm>

namespace m2order {

std::string_view TextArena::Store(std::string_view text) {
  if (text.empty()) return {};
  char* place;
  if (text.size() > kBlockSize / 4) {
    // A long text would leave much of a fresh block unused: it gets its own,
    // and the current block stays open for the short ones.
    place = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size())).get();
  } else {
    if (text.size() > left_) {
      free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlockSize)).get();
      left_ = kBlockSize;
    }
    place = free_;
    free_ += text.size();
    left_ -= text.size();
  }
  std::copy(text.begin(), text.end(), place);
  return {place, text.size()};
}

}  // namespace m2order
