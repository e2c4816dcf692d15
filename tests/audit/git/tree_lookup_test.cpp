// The batched tree lookups against their yardstick, one `git ls-tree` per
// lookup, on a real clone whose merges touch every awkward kind of path.
#include "audit/git/tree_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "audit/git/load_git.h"
#include "audit/git/run_git.h"
#include "audit/git/tree_entry.h"
#include "git_fixture.h"
#include "histories.h"

namespace tallowmere::audit {
namespace {

using testing::AwkwardHistory;

std::string lsTree(const std::string& repo, const std::string& commit, const std::string& path) {
  auto out = runGit(repo, {"ls-tree", "--full-tree", "-z", commit, "--", path});
  EXPECT_TRUE(out.ok()) << out.error();
  auto id = treeEntryObjectId(out.ok() ? *out : std::string());
  EXPECT_TRUE(id.ok()) << id.error();
  return id.ok() ? *id : std::string();
}

TEST(TreeLookup, EveryLookupEqualsItsSingleLsTree) {
  SKIP_WITH_NAMES_WINDOWS_CANNOT_HOLD();
  AwkwardHistory h;
  const std::string repo = h.repo.dir().string();
  const std::vector<std::string> commits = testing::Split(h.repo.Git({"rev-list", "--all"}), '\n');
  ASSERT_EQ(commits.size(), 8u);
  std::set<std::string> paths(h.names.begin(), h.names.end());
  for (const char* p : {"link", "sub", "x/inner", "dir", "dir/deep", "nope", "dir/nope", "plain/below",
                               "link/a", "sub/s", "x/inner/no", "HEAD:plain", "main~1:x"}) {
    paths.insert(p);
  }

  // Forms git never records, which a walk would read otherwise than ls-tree
  // does: these alone are looked up with ls-tree itself.
  for (const char* p : {"dir//a", "./plain", "dir/./a", "dir/../plain", "dir/"}) paths.insert(p);
  std::map<std::pair<std::string, std::string>, std::string> yardstick;
  for (const std::string& commit : commits) {
    for (const std::string& path : paths) yardstick[{commit, path}] = lsTree(repo, commit, path);
  }

  // Through the top of the clone, one object asked for at a time, and
  // through a folder inside it, with every object asked for beforehand.
  for (const std::string& designated : {repo, repo + "/dir"}) {
    TreeLookup lookup(designated);
    if (designated != repo) {
      std::vector<TreeLookup::Query> all;
      for (const auto& [key, expected] : yardstick) all.push_back({key.first, key.second});
      ASSERT_TRUE(lookup.Prefetch(all).ok());
    }
    std::size_t found = 0;
    for (const auto& [key, expected] : yardstick) {
      auto batched = lookup.ObjectId(key.first, key.second);
      ASSERT_TRUE(batched.ok()) << batched.error();
      EXPECT_EQ(*batched, expected) << key.first << " " << key.second;
      if (!batched->empty()) ++found;
    }
    EXPECT_GT(found, commits.size() * 10);
    EXPECT_TRUE(lookup.Close().ok());
  }
}

TEST(TreeLookup, MergesOfAwkwardPathsReduceAsTheyAlwaysDid) {
  SKIP_WITH_NAMES_WINDOWS_CANNOT_HOLD();
  AwkwardHistory h;
  auto top = LoadGit(h.repo.dir().string(), base::kRunPlan);
  ASSERT_TRUE(top.ok()) << top.error();
  auto inner = LoadGit((h.repo.dir() / "dir").string(), base::kRunPlan);
  ASSERT_TRUE(inner.ok()) << inner.error();
  ASSERT_EQ(top->Commits.size(), 8u);
  std::vector<std::vector<std::string>> merges;
  for (std::size_t i = 0; i < top->Commits.size(); ++i) {
    EXPECT_EQ(inner->Commits[i].Paths, top->Commits[i].Paths);
    if (top->Commits[i].AuthorAmbiguous) merges.push_back(top->Commits[i].Paths);
  }
  // Newest first: the octopus took every path (one deleted) from one of its
  // parents; the conflicted merge produced only the two resolutions.
  EXPECT_EQ(merges, (std::vector<std::vector<std::string>>{{}, {"HEAD", "co:lon"}}));
}

}  // namespace
}  // namespace tallowmere::audit
