#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "base/os/thread.h"
#include "base/run_plan.h"

namespace tallowmere::base {

// The result of one piece of work that may run on a second thread while its
// owner goes on, taken by the owner at the point where a single thread would
// have computed it. The owner, not the work, decides what happens when: a
// result finished early is only looked at when it is taken, so the order in
// which results (errors among them) reach the user is the owner's.
//
// Ownership and lifetime: the Deferred owns its thread and the result. The
// work may read what the owner keeps alive until Take() returns or the
// Deferred is destroyed; it must not touch anything else the owner changes
// meanwhile. A Deferred is neither copied nor moved, so the thread's view of
// it never moves.
//
// Started on a thread, the work runs at once, at the priority asked for (see
// base/run_plan.h: a thread that gives way lowers itself before the work and
// stays so until it ends). Not started on a thread (input too small for a
// thread to pay for itself, or no thread could be made), the work runs inside
// Take() on the owner's thread and at the owner's priority, exactly where and
// when the single-threaded program ran it, and not at all if it is never
// taken.
//
// Destroying a Deferred whose result was not taken (the run failed before it
// was needed) asks the work to stop through its std::stop_token and waits for
// it: no thread outlives its owner. Work that holds something outside the
// process (a child process, say) watches the token, for example with a
// std::stop_callback, and releases it before returning.
template <class T>
class Deferred {
 public:
  using Work = std::function<T(std::stop_token)>;

  Deferred(bool onThread, Work work, Priority priority = Priority::Normal) : work_(std::move(work)) {
    if (!onThread) return;
    try {
      thread_ = std::jthread([this, priority](std::stop_token stop) {
        if (priority == Priority::GiveWay) os::LowerThreadPriority();
        result_.emplace(work_(std::move(stop)));
      });
    } catch (const std::system_error&) {
      // No thread to be had: the work runs in Take() instead, as it would
      // have without one.
    }
  }
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;
  ~Deferred() = default;  // the thread, destroyed first, is asked to stop and joined

  // Waits for the work (or runs it here) and hands over its result. Once only.
  T Take() {
    if (thread_.joinable()) {
      thread_.join();
    } else if (!result_ && !taken_) {
      result_.emplace(work_(std::stop_token()));
    }
    if (taken_ || !result_) std::abort();  // a second Take is a programming error
    taken_ = true;
    return std::move(*result_);
  }

 private:
  Work work_;
  std::optional<T> result_;
  bool taken_ = false;
  // Last, so that it is destroyed first: the work stops before the result
  // and the work it reads go away.
  std::jthread thread_;
};

}  // namespace tallowmere::base
