#include "audit/git/merge_paths.h"

namespace tallowmere::audit {

namespace {

// Lookups asked for in one go: enough that round trips to git cost little
// (a few per batch), few enough that their trees fit the lookup's cache even
// with directories of thousands of entries.
constexpr std::size_t kPrefetchQueries = 512;

}  // namespace

base::Status reduceMerge(TreeLookup& lookup, Commit& merge, const std::vector<std::string_view>& parents) {
  std::vector<std::string> kept;
  for (std::string& path : merge.Paths) {
    auto mine = lookup.ObjectId(merge.Hash, path);
    if (!mine) return std::move(mine).takeError();
    bool inherited = false;
    for (std::string_view parent : parents) {
      auto theirs = lookup.ObjectId(std::string(parent), path);
      if (!theirs) return std::move(theirs).takeError();
      if (*theirs == *mine) {
        inherited = true;
        break;
      }
    }
    if (!inherited) kept.push_back(std::move(path));
  }
  merge.Paths = std::move(kept);
  merge.AuthorAmbiguous = true;
  return {};
}

base::Status reduceMerges(TreeLookup& lookup, ParsedHistory& history) {
  std::vector<TreeLookup::Query> batch;
  std::size_t next = 0;  // the first merge whose lookups are not yet asked for
  for (std::size_t i = 0; i < history.commits.size(); ++i) {
    const std::vector<std::string_view> parents = parentIds(history.parents[i]);
    if (parents.size() < 2) continue;
    if (i >= next) {
      batch.clear();
      for (next = i; next < history.commits.size() && batch.size() < kPrefetchQueries; ++next) {
        const std::vector<std::string_view> ps = parentIds(history.parents[next]);
        if (ps.size() < 2) continue;
        for (const std::string& path : history.commits[next].Paths) {
          batch.push_back({history.commits[next].Hash, path});
          for (std::string_view p : ps) batch.push_back({std::string(p), path});
        }
      }
      if (auto fetched = lookup.Prefetch(batch); !fetched) return fetched;
    }
    if (auto reduced = reduceMerge(lookup, history.commits[i], parents); !reduced) return reduced;
  }
  return {};
}

}  // namespace tallowmere::audit
