#include "base/release_behind.h"

#include <algorithm>
#include <utility>

namespace tallowmere::base {

ReleaseBehind::ReleaseBehind(std::size_t step, std::function<void(std::size_t)> release)
    : step_(std::max<std::size_t>(step, 1)), release_(std::move(release)) {}

void ReleaseBehind::Passed(Reader reader, std::size_t offset) {
  const std::lock_guard lock(mutex_);
  passed_[reader] = std::max(passed_[reader], offset);
  const std::size_t behind = std::min(passed_[kFirst], passed_[kSecond]);
  if (behind - released_ < step_) return;
  // Under the lock, so that the other reader's call waits rather than
  // releasing the same bytes again or out of order.
  release_(behind);
  released_ = behind;
}

}  // namespace tallowmere::base
