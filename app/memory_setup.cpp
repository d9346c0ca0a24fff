#include "app/memory_setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Only in a build that asks for it (LENS_HUGE_PAGE_HEAP): see memory_setup.h.
#if LENS_HUGE_PAGE_HEAP && defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define LENS_CAN_ADVISE_HEAP 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#undef LENS_CAN_ADVISE_HEAP
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef LENS_CAN_ADVISE_HEAP
#endif
#endif

namespace app {

#ifdef LENS_CAN_ADVISE_HEAP
namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t SMALL_PAGE = 4096;
// Room for the largest session with its work arrays, taken in one step.
constexpr std::size_t HEAP_RESERVE = std::size_t{8} << 20;

std::uintptr_t roundedUp(std::uintptr_t address) {
  return (address + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
}

std::uintptr_t roundedDown(std::uintptr_t address) { return address & ~(HUGE_PAGE - 1); }

}  // namespace

void backHeapWithHugePages() {
  // Every block, however large, from the one heap, and freed memory kept in
  // it, so that what is freed is taken again without new faults.
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * HEAP_RESERVE)) == 0) return;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * HEAP_RESERVE));
  // The heap goes on from one small page below a huge-page boundary: the
  // allocator takes the moved break as the start of new heap memory and
  // writes its block headers in that small page, so that the huge pages
  // above are first touched after the advice below (a huge page is only
  // given to a range nothing has touched yet).
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t start = roundedUp(end + SMALL_PAGE);
  const std::uintptr_t heapFrom = start - SMALL_PAGE;
  if (heapFrom > end && sbrk(static_cast<intptr_t>(heapFrom - end)) == reinterpret_cast<void*>(-1)) {
    return;
  }
  // Growing the heap by the reserve once: the block is given back at once
  // and stays in the heap, untouched.
  void* reserve = std::malloc(HEAP_RESERVE);
  std::free(reserve);
  const std::uintptr_t grown = roundedDown(reinterpret_cast<std::uintptr_t>(sbrk(0)));
  if (reserve == nullptr || grown <= start) return;
  // Only advice: where it is refused, the heap keeps its small pages.
  madvise(reinterpret_cast<void*>(start), grown - start, MADV_HUGEPAGE);
}
#else
void backHeapWithHugePages() {}
#endif

}  // namespace app
