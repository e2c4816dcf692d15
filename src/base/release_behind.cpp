#include "base/release_behind.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tallowmere::base {

ReleaseBehind::ReleaseBehind(std::size_t step, std::function<std::size_t(std::size_t, std::size_t)> release)
    : step_(std::max<std::size_t>(step, 1)), release_(std::move(release)) {}

void ReleaseBehind::Passed(Reader reader, std::size_t offset, std::size_t from) {
  const std::lock_guard lock(mutex_);
  if (reader == kSecond) {
    second_ = std::max(second_, offset);
  } else {
    Part* part = &parts_[0];
    if (from != 0) {
      if (partsUsed_ == 1) {
        parts_[1] = Part{from, from, from};
        partsUsed_ = 2;
      }
      part = &parts_[1];
    }
    part->passed = std::max(part->passed, offset);
  }
  for (std::size_t i = 0; i < partsUsed_; ++i) {
    Part& part = parts_[i];
    const std::size_t end = i + 1 < partsUsed_ ? parts_[i + 1].begin : SIZE_MAX;
    const std::size_t behind = std::min({part.passed, second_, end});
    if (behind < part.released || behind - part.released < step_) continue;
    // Under the lock, so that another reader's call waits rather than
    // releasing the same bytes again or out of order.
    part.released = release_(part.released, behind);
  }
}

}  // namespace tallowmere::base
