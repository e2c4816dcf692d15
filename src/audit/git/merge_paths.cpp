#include "audit/git/merge_paths.h"

#include "audit/git/run_git.h"
#include "audit/git/tree_entry.h"

namespace tallowmere::audit {

namespace {

base::Result<std::string> objectId(const std::string& repo, const std::string& commit, const std::string& path) {
  // --full-tree: the log's paths are relative to the top of the clone, while
  // ls-tree would otherwise take them relative to the directory given with -C.
  auto out = runGit(repo, {"ls-tree", "--full-tree", "-z", commit, "--", path});
  if (!out) return std::move(out).takeError();
  return treeEntryObjectId(*out);
}

}  // namespace

base::Status reduceMerge(const std::string& repo, Commit& merge, const std::vector<std::string_view>& parents) {
  std::vector<std::string> kept;
  for (std::string& path : merge.Paths) {
    auto mine = objectId(repo, merge.Hash, path);
    if (!mine) return std::move(mine).takeError();
    bool inherited = false;
    for (std::string_view parent : parents) {
      auto theirs = objectId(repo, std::string(parent), path);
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
