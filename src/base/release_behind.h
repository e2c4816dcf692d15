#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>

namespace tallowmere::base {

// Gives back the memory of an input that two readers go through, each on its
// own thread (the extract's parse and its hash): what both have left behind
// is no longer needed, and at a million events it is a quarter of a
// gigabyte.
//
// The second reader goes front to back. The first may read the input as two
// parts at once, each front to back: the part from 0 and one part from a
// later offset on (the rows parsed on two threads); the earlier part then
// ends where the later one begins. Each reader says, now and then, how far it
// has come in a part; whenever the slower of the two has come at least step
// past what was given back in a part, the bytes of that part below its
// offset are given back. Nothing at or above either reader's offset in a
// part is ever given back. A reader that never says anything holds the
// whole input.
//
// The object must outlive both readers' calls and the bytes must outlive the
// object. Passed may be called from several threads at once.
class ReleaseBehind {
 public:
  enum Reader { kFirst, kSecond };

  // release(from, below) gives back the input's bytes in [from, below) and
  // returns the offset up to which it gave them back (it may give back less,
  // in whole units of its own, down to from); it is called one call at a
  // time, with each part's offsets rising, on the thread of the reader whose
  // call let it run.
  ReleaseBehind(std::size_t step, std::function<std::size_t(std::size_t from, std::size_t below)> release);

  // The reader reads nothing in [from, offset) any more, from being where
  // the part it tells of begins: 0 for the second reader, and for the first
  // 0 or where its later part begins (one such part at most). A reader's
  // offsets in a part only rise.
  void Passed(Reader reader, std::size_t offset, std::size_t from = 0);

 private:
  struct Part {
    std::size_t begin = 0;
    std::size_t passed = 0;    // the first reader's offset in it
    std::size_t released = 0;  // given back from begin up to here
  };

  const std::size_t step_;
  const std::function<std::size_t(std::size_t, std::size_t)> release_;
  std::mutex mutex_;
  std::array<Part, 2> parts_{};  // guarded by mutex_; the second is used once a
                                 // later part is told
  std::size_t partsUsed_ = 1;    // guarded by mutex_
  std::size_t second_ = 0;       // guarded by mutex_: the second reader's offset
};

}  // namespace tallowmere::base
