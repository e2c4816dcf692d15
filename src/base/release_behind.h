#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>

namespace tallowmere::base {

// Gives back the memory of an input that two readers go through front to
// back, each on its own thread (the extract's parse and its hash): what both
// have left behind is no longer needed, and at a million events it is a
// quarter of a gigabyte.
//
// Each reader says, now and then, how far it has come; whenever the slower of
// the two has come at least step past what was given back, the bytes below
// its offset are given back. Nothing at or above either reader's offset is
// ever given back. A reader that never says anything holds the whole input.
//
// The object must outlive both readers' calls and the bytes must outlive the
// object. Passed may be called from both threads at once.
class ReleaseBehind {
 public:
  enum Reader { kFirst, kSecond };

  // release(below) gives back the input's bytes below offset below; it is
  // called with rising offsets, one call at a time, on the thread of the
  // reader whose call let it run.
  ReleaseBehind(std::size_t step, std::function<void(std::size_t below)> release);

  // The reader reads nothing below offset any more. A reader's offsets only
  // rise.
  void Passed(Reader reader, std::size_t offset);

 private:
  const std::size_t step_;
  const std::function<void(std::size_t)> release_;
  std::mutex mutex_;
  std::array<std::size_t, 2> passed_{};  // guarded by mutex_
  std::size_t released_ = 0;             // guarded by mutex_
};

}  // namespace tallowmere::base
