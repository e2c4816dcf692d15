#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "audit/git/merge_paths.h"
#include "base/deferred.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reduces merges while they are still being read: a reader hands each merge
// over as soon as it is parsed, and a thread of the reducer's own, which
// gives way to git (base/run_plan.h), reduces what has come so far through
// one lookup child, asking for the objects of all of it at once.
//
// Ownership and lifetime: the reducer owns its thread, its lookup child and
// the merges handed to it; `repo` must outlive it. One reader adds merges,
// from any one thread, and closes; the owner takes the result once. A stop
// requested through `stop`, or the reducer's destruction before Take, ends
// the child and the thread; Take then fails. A failure of its own, not a
// stop, is also told at once through `failed` (if given), on the reducer's
// thread, so that the owner can stop what the failure makes useless.
class MergeReducer {
 public:
  MergeReducer(const std::string& repo, std::stop_token stop, std::function<void()> failed = {});
  MergeReducer(const MergeReducer&) = delete;
  MergeReducer& operator=(const MergeReducer&) = delete;

  void Add(MergeJob merge);
  // No merge follows; the thread ends once it has reduced those it has.
  void Close();
  // The merges in the order they were added, each with its kept paths, or the
  // first failure. Waits for Close.
  base::Result<std::vector<MergeJob>> Take();

 private:
  base::Result<std::vector<MergeJob>> run(std::stop_token own);

  const std::string& repo_;
  std::stop_token stop_;
  std::function<void()> failed_;
  std::mutex mutex_;
  std::condition_variable_any ready_;  // signalled on Add and Close
  std::vector<MergeJob> queue_;        // added but not yet taken up; guarded by mutex_
  bool closed_ = false;                // guarded by mutex_
  // Last, so that the thread stops before what it reads goes away.
  base::Deferred<base::Result<std::vector<MergeJob>>> work_;
};

}  // namespace tallowmere::audit
