#pragma once

#include <string>
#include <vector>

#include "audit/git/tree_lookup.h"
#include "base/result.h"

namespace tallowmere::audit {

// One merge on its way through the reduction: its id, its parents in the
// order git listed them, and its paths, first those listed against its first
// parent, then those kept.
struct MergeJob {
  std::size_t index = 0;  // where the merge stands in its owner's commit list
  std::string hash;
  std::vector<std::string> parents;
  std::vector<std::string> paths;
};

// Reduces each merge's first-parent paths to those whose content at the
// merge matches none of its parents (a conflict resolution or a change made
// in the merge itself): each path is looked up in the merge, then in the
// parents in order until one matches. Merges go in order through one
// lookup; the lookups of a run of merges are asked for together, so that one
// round trip to the lookup's child serves many of them. The first failing
// merge fails the whole.
base::Status reduceMerges(TreeLookup& lookup, std::vector<MergeJob>& merges);

}  // namespace tallowmere::audit
