#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "base/progress.h"
#include "cli/stage_observer.h"

namespace tallowmere::cli {

// The run's side of its observer: tells each stage as it begins and ends,
// and owns the counters of the stages that count their work. The observer
// must outlive the teller; the teller must outlive every thread that adds
// to one of its counters. Begin and End may be called from any thread; the
// observer hears one call at a time.
class StageTeller {
 public:
  explicit StageTeller(const StageObserver& observer) : observer_(observer) {}
  // Tells the end of every stage still under way: the run has given it up.
  ~StageTeller();
  StageTeller(const StageTeller&) = delete;
  StageTeller& operator=(const StageTeller&) = delete;

  // Tells that the stage begins, and returns the counter its work adds to:
  // a new one when the stage counts its work and someone watches, null
  // otherwise (the work then counts nothing). It lives as long as the teller.
  base::Progress* Begin(const Stage& stage);
  // Tells that the stage has done its work.
  void End(const Stage& stage);

 private:
  const StageObserver& observer_;
  std::mutex mutex_;
  // Both guarded by mutex_.
  std::vector<const Stage*> underway_;   // begun and not yet ended, in the order they began
  std::deque<base::Progress> counters_;  // handed out by Begin; a deque, so that none moves
};

}  // namespace tallowmere::cli
