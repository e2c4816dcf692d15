#include "audit/git/merge_paths.h"

namespace tallowmere::audit {

namespace {

// Lookups asked for in one go: enough that round trips to git cost little
// (a few per batch), few enough that their trees fit the lookup's cache even
// with directories of thousands of entries.
constexpr std::size_t kPrefetchQueries = 512;

// Reduces a merge's first-parent paths to those whose content at the merge
// matches none of its parents (a conflict resolution or a change made in the
// merge itself). Looks each path up in the merge, then in the parents in
// order until one matches.
base::Status reduceMerge(TreeLookup& lookup, MergeJob& merge) {
  std::vector<std::string> kept;
  for (std::string& path : merge.paths) {
    auto mine = lookup.ObjectId(merge.hash, path);
    if (!mine) return std::move(mine).takeError();
    bool inherited = false;
    for (const std::string& parent : merge.parents) {
      auto theirs = lookup.ObjectId(parent, path);
      if (!theirs) return std::move(theirs).takeError();
      if (*theirs == *mine) {
        inherited = true;
        break;
      }
    }
    if (!inherited) kept.push_back(std::move(path));
  }
  merge.paths = std::move(kept);
  return {};
}

}  // namespace

base::Status reduceMerges(TreeLookup& lookup, std::vector<MergeJob>& merges) {
  std::vector<TreeLookup::Query> batch;
  std::size_t next = 0;  // the first merge whose lookups are not yet asked for
  for (std::size_t i = 0; i < merges.size(); ++i) {
    if (i >= next) {
      batch.clear();
      for (next = i; next < merges.size() && batch.size() < kPrefetchQueries; ++next) {
        for (const std::string& path : merges[next].paths) {
          batch.push_back({merges[next].hash, path});
          for (const std::string& p : merges[next].parents) batch.push_back({p, path});
        }
      }
      if (auto fetched = lookup.Prefetch(batch); !fetched) return fetched;
    }
    if (auto reduced = reduceMerge(lookup, merges[i]); !reduced) return reduced;
  }
  return {};
}

}  // namespace tallowmere::audit
