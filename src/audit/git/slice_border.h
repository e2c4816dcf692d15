#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace tallowmere::audit {

// Where the first slice of the history ends. Its log starts at the HEAD id
// before the commits are listed, so that the listing costs it nothing; once
// they are, the owner sets the end from what the log has read by then, and
// the log's reader stops at it. Shared by the two threads for the load.
class SliceBorder {
 public:
  // The reader, at the header of the slice's commit number `index`: true to
  // take the commit, false once the slice ends before it.
  bool Admit(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (end_ && index >= *end_) return false;
    read_ = index + 1;
    return true;
  }
  // The owner, once: sets the end that `choose` makes of the number of
  // commits read so far (it must not be fewer).
  void Set(const std::function<std::size_t(std::size_t read)>& choose) {
    std::lock_guard<std::mutex> lock(mutex_);
    end_ = choose(read_);
  }

 private:
  std::mutex mutex_;
  std::size_t read_ = 0;             // commits admitted; guarded by mutex_
  std::optional<std::size_t> end_;   // set once; guarded by mutex_
};

}  // namespace tallowmere::audit
