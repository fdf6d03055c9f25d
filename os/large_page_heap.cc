// SPDX-License-Identifier: Apache-2.0
// The tool's operator new and delete, Linux only: the C library's heap,
// until a run expects a large one (os/heap.h). From then on blocks come from
// one region of a transparent huge page, as long as it has room; blocks of
// the region are never given back.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os/heap.h"

namespace m2order {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Zero-initialised before any constructor runs: the C++ runtime allocates
// before main.
constinit BumpRegion region;
constinit bool regionTried = false;

// Whether the kernel gives a region asked for with MADV_HUGEPAGE huge pages:
// its setting is "always" or "madvise", not "never". Elsewhere the region
// would take small pages one at a time, as the C library's heap does, but
// without reusing freed blocks. Read with the system calls themselves, not
// through the file system layer: this runs inside operator new, and that
// layer allocates.
bool HugePagesOnRequest() {
  const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char setting[64] = {};
  const ssize_t n = ::read(fd, setting, sizeof setting - 1);
  ::close(fd);
  return n > 0 && (std::strstr(setting, "[always]") != nullptr ||
                   std::strstr(setting, "[madvise]") != nullptr);
}

// Maps one huge page's worth of memory at a huge page's boundary, which it
// needs to be mapped as one, and keeps it as the region. Nothing is kept
// when any step fails.
void MapRegion() {
  regionTried = true;
  if (!HugePagesOnRequest()) return;
  void* mapped =
      ::mmap(nullptr, 2 * kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (base + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
  // The parts before and after the aligned page are given back; the one
  // after is never empty, as the mapping starts on a small page's boundary.
  if (start > base) ::munmap(mapped, start - base);
  ::munmap(reinterpret_cast<void*>(start + kLargePage), base + kLargePage - start);
  if (::madvise(reinterpret_cast<void*>(start), kLargePage, MADV_HUGEPAGE) != 0) {
    ::munmap(reinterpret_cast<void*>(start), kLargePage);
    return;
  }
  region.Assign(reinterpret_cast<char*>(start), kLargePage);
}

void* Allocate(std::size_t size) {
  if (!regionTried && LargeHeapExpected()) MapRegion();
  if (void* block = region.Take(size)) return block;
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Release(void* block) noexcept {
  if (!region.Holds(block)) std::free(block);
}

}  // namespace
}  // namespace m2order

void* operator new(std::size_t size) { return m2order::Allocate(size); }
void* operator new[](std::size_t size) { return m2order::Allocate(size); }
void operator delete(void* block) noexcept { m2order::Release(block); }
void operator delete[](void* block) noexcept { m2order::Release(block); }
void operator delete(void* block, std::size_t) noexcept { m2order::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { m2order::Release(block); }
