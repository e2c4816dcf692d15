#include "audit/git/merge_paths.h"

namespace tallowmere::audit {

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

}  // namespace tallowmere::audit
