// SPDX-License-Identifier: Apache-2.0
// Texts kept for a whole run, packed into a few large blocks.
#ifndef M2ORDER_TEXT_ARENA_H_
#define M2ORDER_TEXT_ARENA_H_

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace m2order {

// Copies of texts (names, paths, patterns) that stay where they are until
// the arena goes. Thousands of short texts share a few blocks, instead of
// taking a heap block each, and a block is written only as far as it is
// used, so that a run touches few pages for them.
class TextArena {
 public:
  TextArena() = default;
  // A moved arena's texts stay where they are, now the new owner's; the
  // one moved from is left empty.
  TextArena(TextArena&& other) noexcept { *this = std::move(other); }
  TextArena& operator=(TextArena&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    free_ = std::exchange(other.free_, nullptr);
    left_ = std::exchange(other.left_, 0);
    return *this;
  }

  // A copy of `text`, valid as long as the arena.
  std::string_view Store(std::string_view text);

 private:
  // Texts go into blocks of this size; a longer one gets a block to itself.
  static constexpr std::size_t kBlockSize = 16 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the current block
  std::size_t left_ = 0;  // its size
};

}  // namespace m2order

#endif  // M2ORDER_TEXT_ARENA_H_
