#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/git/tree_lookup.h"
#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reduces a merge's first-parent paths to those whose content at the merge
// matches none of its parents (a conflict resolution or a change made in the
// merge itself) and marks the merge as having no single author. Looks each
// path up in the merge, then in the parents in order until one matches.
base::Status reduceMerge(TreeLookup& lookup, Commit& merge, const std::vector<std::string_view>& parents);

}  // namespace tallowmere::audit
