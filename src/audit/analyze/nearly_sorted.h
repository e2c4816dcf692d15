#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace tallowmere::audit {

// Sorts [first, last) by `less`, which must be a strict total order (so the
// result is the one order whatever the method). Changes and findings arrive
// nearly in order (a journal is written in time order), and an insertion sort
// finishes those in one pass; when the input turns out to be far from sorted,
// the work is handed to std::sort before it can grow quadratic.
template <typename It, typename Less>
void sortNearlySorted(It first, It last, Less less) {
  const auto n = static_cast<std::size_t>(last - first);
  std::size_t budget = 4 * n + 1024;  // element moves allowed before giving up
  for (It i = first; i != last; ++i) {
    if (i == first || !less(*i, *(i - 1))) continue;
    auto carried = std::move(*i);
    It j = i;
    do {
      *j = std::move(*(j - 1));
      --j;
      if (budget-- == 0) {
        *j = std::move(carried);
        std::sort(first, last, less);
        return;
      }
    } while (j != first && less(carried, *(j - 1)));
    *j = std::move(carried);
  }
}

}  // namespace tallowmere::audit
