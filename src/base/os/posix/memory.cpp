#include "base/os/memory.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace tallowmere::base::os {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kSmallPagesFirst = std::uintptr_t{32} << 20;

}  // namespace

void ReserveHeap(std::size_t bytes) {
  // One arena: a second thread's own arena would grow in small mappings of
  // its own that get no advice. No mappings per allocation: glibc would
  // otherwise map every block over its threshold fresh and unmap it on free,
  // and the next such block would fault its pages in again. Never trimmed: a
  // freed block is taken again by the next allocation rather than handed back
  // and faulted in anew. If the heap cannot grow, glibc still falls back to
  // mapping memory itself.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);  // read as the largest size

  // Grow the heap by the reservation once and give it back to the allocator
  // at once: it stays in the heap as free space that later allocations are
  // carved from, and the advice stays with its addresses.
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  // The first part stays in small pages: a small run then holds no more
  // memory than it touches, and gains little from large pages anyway. A run
  // that reserves many times that will touch far more, and the first large
  // blocks it holds (the extract's events) would pay a fault per small page.
  const std::uintptr_t small = bytes >= kSmallPagesFirst * 16 ? 0 : kSmallPagesFirst;
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + small + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargePage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  std::free(block);
}

#else

void ReserveHeap(std::size_t) {}

#endif

}  // namespace tallowmere::base::os
