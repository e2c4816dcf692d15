#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tallowmere::audit {

// The object id in the output of `git ls-tree -z <commit> -- <path>`: empty
// when the path does not exist in that commit, else the third of the three
// fields (mode, type, id) before the tab. Anything else fails with
// "invalid local Git tree entry".
base::Result<std::string> treeEntryObjectId(std::string_view output);

}  // namespace tallowmere::audit
