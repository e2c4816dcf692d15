#include "audit/git/load_git.h"

#include <optional>
#include <unordered_map>

#include "audit/git/merge_paths.h"
#include "audit/git/parse_history.h"
#include "audit/git/run_git.h"
#include "base/deferred.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

// Only the owner that asked for the stop could read this, and it does not.
base::Error stopped() { return base::Fail("local Git history: load stopped"); }

// The log of the history from `head`, or of its merges alone. It starts at
// an id, so a HEAD that moves meanwhile cannot make the history disagree with
// the id recorded for it; "--" keeps the id from being taken for a path.
std::vector<std::string> logCommand(const std::string& head, bool mergesOnly) {
  std::vector<std::string> command = {"log"};
  if (mergesOnly) command.emplace_back("--merges");
  command.insert(command.end(), {"--name-status", "-z", "--format=%x00%H%x00%ae%x00%cI%x00%P", "--no-show-signature",
                                 "--no-renames", "--no-ext-diff", "--no-textconv", "--diff-merges=first-parent", head,
                                 "--"});
  return command;
}

// What the reduction made of one merge: the first-parent paths it was given
// and the paths it kept, so that the whole log can tell whether the reduction
// applies to its merge.
struct MergeReduction {
  std::vector<std::string> paths;
  std::vector<std::string> kept;
};
using MergeReductions = std::unordered_map<std::string, MergeReduction>;  // by merge id

// Reads the merges of the history from `head` through a log of their own and
// reduces them, through one lookup child that starts with the first merge.
base::Result<MergeReductions> reduceMergesFrom(const std::string& repo, const std::string& head,
                                               std::stop_token stop) {
  auto log = runGit(repo, logCommand(head, true), stop);
  if (!log) return std::move(log).takeError();
  auto parsed = parseHistory(*log);
  if (!parsed) return std::move(parsed).takeError();
  std::vector<std::vector<std::string>> given;
  given.reserve(parsed->commits.size());
  for (const Commit& c : parsed->commits) given.push_back(c.Paths);
  TreeLookup lookup(repo, stop);
  if (auto reduced = reduceMerges(lookup, *parsed); !reduced) return std::move(reduced).takeError();
  if (auto closed = lookup.Close(); !closed) return std::move(closed).takeError();
  MergeReductions result;
  for (std::size_t i = 0; i < parsed->commits.size(); ++i) {
    if (parentIds(parsed->parents[i]).size() < 2) continue;
    result.insert_or_assign(parsed->commits[i].Hash,
                            MergeReduction{std::move(given[i]), std::move(parsed->commits[i].Paths)});
  }
  return result;
}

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

  // Merges cost tree lookups on top of the log, as much as a quarter of it on
  // a merge-heavy clone. Git computes a merge's paths the same in a log of
  // merges alone, so they are read and reduced on a second thread while the
  // whole log runs. Its result, and so its error, is taken after the log's:
  // a failing log is reported first, and ends the merges' git children.
  if (stop.stop_requested()) return stopped();
  const std::string from = result.Head;
  // Off the critical path, and so are the git children it starts: it gives
  // way to the log (base/run_plan.h).
  base::Deferred<base::Result<MergeReductions>> merges(true, [&](std::stop_token own) {
    std::stop_source either;
    std::stop_callback byCaller(stop, [&] { either.request_stop(); });
    std::stop_callback byOwner(own, [&] { either.request_stop(); });
    return reduceMergesFrom(repo, from, either.get_token());
  }, base::kGiveWayToGit);
  auto log = runGit(repo, logCommand(result.Head, false), stop);
  if (!log) return std::move(log).takeError();
  auto parsed = parseHistory(*log);
  if (!parsed) return std::move(parsed).takeError();
  auto reductions = merges.Take();
  if (!reductions) return std::move(reductions).takeError();

  // Both logs read the same commits from the same id. A merge whose paths
  // still differ from those reduced (no git run gives such) is reduced here,
  // on its own, so the history is the same either way.
  std::optional<TreeLookup> lookup;
  for (std::size_t i = 0; i < parsed->commits.size(); ++i) {
    const std::vector<std::string_view> parents = parentIds(parsed->parents[i]);
    if (parents.size() < 2) continue;
    Commit& merge = parsed->commits[i];
    const auto found = reductions->find(merge.Hash);
    if (found != reductions->end() && found->second.paths == merge.Paths) {
      merge.Paths = std::move(found->second.kept);
      merge.AuthorAmbiguous = true;
      continue;
    }
    if (!lookup) lookup.emplace(repo, stop);
    if (auto reduced = reduceMerge(*lookup, merge, parents); !reduced) return std::move(reduced).takeError();
  }
  if (lookup) {
    if (auto closed = lookup->Close(); !closed) return std::move(closed).takeError();
  }
  result.Commits = std::move(parsed->commits);
  return result;
}

}  // namespace tallowmere::audit
