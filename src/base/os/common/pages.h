#pragma once

#include <cstddef>

// Memory taken from the system in whole pages, outside the heap, for one large
// buffer that is filled once and then given back piece by piece from the
// front as its readers leave it behind. Internal to base/os.
namespace tallowmere::base::os::common {

// The unit in which the front of the pages is given back: a large page, so
// that none is split, and a whole number of any platform's small pages.
inline constexpr std::size_t kPageRun = std::size_t{2} << 20;

// Zeroed, writable memory of at least bytes (not 0), committed at once. On
// Linux it is also backed at once, in large pages where the system allows,
// so that filling it costs no fault per page.
// Sets bytes to the size taken, which TakePages' caller hands back to
// GiveBackPages. Throws std::bad_alloc when the system has no such memory, as
// a std::string of that size would.
char* TakePages(std::size_t& bytes);

// Ends the memory TakePages returned; bytes is the size it set.
void GiveBackPages(char* pages, std::size_t bytes);

// Lets the system take back the memory of [at, at + bytes), both multiples of
// kPageRun from the start of the pages, while the rest stays held. Those
// bytes must not be touched again.
void DiscardPages(char* at, std::size_t bytes);

}  // namespace tallowmere::base::os::common
