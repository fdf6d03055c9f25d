// SPDX-License-Identifier: Apache-2.0
// The tool's heap in large runs. A run whose redirection file is large
// builds tables of several hundred kilobytes, and its traversal adds as much
// again. Each page of them costs a page fault when first touched, and a TLB
// entry while in use. Told that the run is large, the tool's own operator
// new (os/large_page_heap.cc, linked into the tool alone) carves every later
// allocation from one region in a large page instead: on Linux a transparent
// huge page of 2 MB, which one fault maps whole.
//
// Elsewhere (the tests, the sanitizer and fuzz builds, Windows) the heap is
// the C library's alone, and ExpectLargeHeap only records the wish.
#ifndef M2ORDER_OS_HEAP_H_
#define M2ORDER_OS_HEAP_H_

#include <cstddef>
#include <cstdint>

namespace m2order {

// From now on, allocations may come from a region in large pages.
void ExpectLargeHeap();
bool LargeHeapExpected();

// Hands out the blocks of one region in order, aligned as operator new's
// are, and never takes one back: a run frees little of what it asks for
// before it ends. The tool runs one thread, so the region is not locked.
class BumpRegion {
 public:
  static constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  // The region is [start, start + size); `start` is kAlignment-aligned.
  void Assign(char* start, std::size_t size) {
    start_ = next_ = start;
    end_ = start + size;
  }

  // A block of `size` bytes (of one byte for 0), or nullptr when the region
  // has no room left for it, or none at all.
  void* Take(std::size_t size) {
    const std::size_t wanted = size == 0 ? 1 : size;
    const std::size_t rounded = (wanted + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded < wanted || rounded > static_cast<std::size_t>(end_ - next_)) return nullptr;
    void* block = next_;
    next_ += rounded;
    return block;
  }

  bool Holds(const void* block) const {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return at >= reinterpret_cast<std::uintptr_t>(start_) &&
           at < reinterpret_cast<std::uintptr_t>(end_);
  }

 private:
  char* start_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace m2order

#endif  // M2ORDER_OS_HEAP_H_
