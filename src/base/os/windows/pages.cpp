#include "base/os/windows/system.h"

#include <new>

#include "base/os/common/pages.h"

namespace tallowmere::base::os::common {

// Committed at once, so that the system has promised the memory before it is
// filled; large pages need a privilege that an auditor's account does not
// hold.
char* TakePages(std::size_t& bytes) {
  void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return static_cast<char*>(pages);
}

void GiveBackPages(char* pages, std::size_t) { (void)VirtualFree(pages, 0, MEM_RELEASE); }

// Decommitted, the range stays reserved until the whole is released.
void DiscardPages(char* at, std::size_t bytes) { (void)VirtualFree(at, bytes, MEM_DECOMMIT); }

}  // namespace tallowmere::base::os::common
