#pragma once

#include <atomic>
#include <cstdint>

namespace tallowmere::base {

// How far one long piece of work has come, for someone who shows it while
// the work goes on. The threads doing the work add to it in coarse steps
// (a mebibyte, a batch of commits), any number of them at once; another
// thread reads it whenever it likes. Both counts are relaxed atomics: a
// reader sees each count as it stood at some recent moment, the two not
// necessarily from the same one, which is all a display needs.
//
// Work that takes a Progress takes a pointer, null when nobody watches; the
// object must outlive the work, and whoever shows it reads it until then.
class Progress {
 public:
  // The amount the work will reach when done, in the same unit as Done;
  // 0 while it is not known.
  void SetTotal(std::uint64_t total) { total_.store(total, std::memory_order_relaxed); }
  void Add(std::uint64_t amount) { done_.fetch_add(amount, std::memory_order_relaxed); }

  std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
  std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
};

}  // namespace tallowmere::base
