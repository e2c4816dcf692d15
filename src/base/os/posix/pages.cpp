#include "base/os/common/pages.h"

#include <sys/mman.h>

#include <new>

namespace tallowmere::base::os::common {

char* TakePages(std::size_t& bytes) {
  // Whole large pages from one on: the kernel places a mapping of that size
  // on a large-page boundary, so every one of them can be large.
  const bool large = bytes >= kPageRun;
  if (large) bytes = (bytes + kPageRun - 1) / kPageRun * kPageRun;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#if !defined(MADV_POPULATE_WRITE) && defined(MAP_POPULATE)
  flags |= MAP_POPULATE;
#endif
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  // Before the pages are backed, or they would be small ones. Only advice:
  // a system that refuses it backs them with small pages.
  if (large) (void)::madvise(pages, bytes, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
  // All pages at once: on a virtual machine a fault per page costs more than
  // reading the file into it. A kernel without this advice faults them in as
  // they are read.
  (void)::madvise(pages, bytes, MADV_POPULATE_WRITE);
#endif
  return static_cast<char*>(pages);
}

void GiveBackPages(char* pages, std::size_t bytes) { (void)::munmap(pages, bytes); }

void DiscardPages(char* at, std::size_t bytes) { (void)::madvise(at, bytes, MADV_DONTNEED); }

}  // namespace tallowmere::base::os::common
