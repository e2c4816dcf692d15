/*
 * Reduces merges on a thread beside the one that reads them. Add queues a merge under mutex_; run
 * swaps out the whole queue, reduces it unlocked and appends it to its result, which keeps the
 * order of adding. Close lets run finish once the queue is empty, and Take hands over what run
 * returned.
 */
#include "audit/git/merge_reducer.h"

#include "audit/git/tree_lookup.h"

namespace tallowmere::audit {

MergeReducer::MergeReducer(const std::string& repo, std::stop_token stop, std::function<void()> failed)
    : repo_(repo),
      stop_(std::move(stop)),
      failed_(std::move(failed)),
      work_(
          true,
          [this](std::stop_token own) {
            auto result = run(own);
            if (!result && failed_ && !stop_.stop_requested() && !own.stop_requested()) failed_();
            return result;
          },
          base::kGiveWayToGit) {}

void MergeReducer::Add(MergeJob merge) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(merge));
  }
  ready_.notify_one();
}

void MergeReducer::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  ready_.notify_one();
}

base::Result<std::vector<MergeJob>> MergeReducer::Take() { return work_.Take(); }

base::Result<std::vector<MergeJob>> MergeReducer::run(std::stop_token own) {
  // The wait and the lookup each take one token, so the two stops are joined. A stop requested
  // earlier runs its callback at once.
  std::stop_source either;
  std::stop_callback byCaller(stop_, [&] { either.request_stop(); });
  std::stop_callback byOwner(own, [&] { either.request_stop(); });
  const std::stop_token stop = either.get_token();
  TreeLookup lookup(repo_, stop);
  std::vector<MergeJob> reduced;
  for (;;) {
    std::vector<MergeJob> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, stop, [&] { return !queue_.empty() || closed_; });
      // Tested before the queue: a stop also ends the wait, and merges still queued are then
      // dropped.
      if (stop.stop_requested()) return base::Fail("local Git history: merge reduction stopped");
      // Empty here means closed, as the wait has no other way out.
      if (queue_.empty()) break;
      batch.swap(queue_);
    }
    if (auto s = reduceMerges(lookup, batch); !s) return std::move(s).takeError();
    reduced.insert(reduced.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  }
  if (auto closed = lookup.Close(); !closed) return std::move(closed).takeError();
  return reduced;
}

}  // namespace tallowmere::audit
