#include "audit/git/load_git.h"

#include "audit/git/merge_paths.h"
#include "audit/git/parse_history.h"
#include "audit/git/run_git.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

// Lookups asked for in one go: enough that round trips to git cost little
// (a few per batch), few enough that their trees fit the lookup's cache even
// with directories of thousands of entries.
constexpr std::size_t kPrefetchQueries = 512;

// Only the owner that asked for the stop could read this, and it does not.
base::Error stopped() { return base::Fail("local Git history: load stopped"); }

}  // namespace

base::Result<GitHistory> LoadGit(const std::string& repo, std::stop_token stop) {
  // A shallow clone lacks the older commits a change may go back to.
  auto shallow = runGit(repo, {"rev-parse", "--is-shallow-repository"}, stop);
  if (!shallow) return std::move(shallow).takeError();
  if (base::TrimSpace(*shallow) == "true") return base::Fail("local Git history is shallow; use a complete clone");

  if (stop.stop_requested()) return stopped();
  auto head = runGit(repo, {"rev-parse", "--verify", "HEAD^{commit}"}, stop);
  if (!head) return std::move(head).takeError();
  GitHistory result;
  result.Head = std::string(base::TrimSpace(*head));

  // The log starts at the id just read, so a HEAD that moves meanwhile cannot
  // make the history disagree with the id recorded for it; "--" keeps the id
  // from being taken for a path.
  if (stop.stop_requested()) return stopped();
  auto log =
      runGit(repo,
             {"log", "--name-status", "-z", "--format=%x00%H%x00%ae%x00%cI%x00%P", "--no-show-signature",
              "--no-renames", "--no-ext-diff", "--no-textconv", "--diff-merges=first-parent", result.Head, "--"},
             stop);
  if (!log) return std::move(log).takeError();
  auto parsed = parseHistory(*log);
  if (!parsed) return std::move(parsed).takeError();

  // One git child answers every merge's lookups; it starts with the first
  // and is ended with the lookup, also when a failure returns early. The
  // lookups of a run of merges are asked for together, so that one round
  // trip to the child serves many of them.
  if (stop.stop_requested()) return stopped();
  TreeLookup lookup(repo, stop);
  std::vector<TreeLookup::Query> batch;
  std::size_t next = 0;  // the first merge whose lookups are not yet asked for
  for (std::size_t i = 0; i < parsed->commits.size(); ++i) {
    const std::vector<std::string_view> parents = parentIds(parsed->parents[i]);
    if (parents.size() < 2) continue;
    if (i >= next) {
      batch.clear();
      for (next = i; next < parsed->commits.size() && batch.size() < kPrefetchQueries; ++next) {
        const std::vector<std::string_view> ps = parentIds(parsed->parents[next]);
        if (ps.size() < 2) continue;
        for (const std::string& path : parsed->commits[next].Paths) {
          batch.push_back({parsed->commits[next].Hash, path});
          for (std::string_view p : ps) batch.push_back({std::string(p), path});
        }
      }
      if (auto fetched = lookup.Prefetch(batch); !fetched) return std::move(fetched).takeError();
    }
    if (auto reduced = reduceMerge(lookup, parsed->commits[i], parents); !reduced) {
      return std::move(reduced).takeError();
    }
  }
  if (auto closed = lookup.Close(); !closed) return std::move(closed).takeError();
  result.Commits = std::move(parsed->commits);
  return result;
}

}  // namespace tallowmere::audit
