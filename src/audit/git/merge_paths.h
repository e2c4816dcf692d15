#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/git/parse_history.h"
#include "audit/git/tree_lookup.h"
#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reduces a merge's first-parent paths to those whose content at the merge
// matches none of its parents (a conflict resolution or a change made in the
// merge itself) and marks the merge as having no single author. Looks each
// path up in the merge, then in the parents in order until one matches.
base::Status reduceMerge(TreeLookup& lookup, Commit& merge, const std::vector<std::string_view>& parents);

// Reduces every merge of a parsed history, in history order, through one
// lookup. The lookups of a run of merges are asked for together, so that one
// round trip to the lookup's child serves many of them. The first failing
// merge fails the whole.
base::Status reduceMerges(TreeLookup& lookup, ParsedHistory& history);

}  // namespace tallowmere::audit
