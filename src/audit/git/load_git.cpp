#include "audit/git/load_git.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "audit/git/merge_reducer.h"
#include "audit/git/read_log.h"
#include "audit/git/run_git.h"
#include "audit/git/slice_border.h"
#include "base/deferred.h"
#include "base/digest.h"
#include "base/os/cores.h"
#include "base/run_plan.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

// Only the owner that asked for the stop could read this, and it does not.
base::Error stopped() { return base::Fail("local Git history: load stopped"); }

// The log of the history. With a head, of everything it reaches: it starts
// at an id, so a HEAD that moves meanwhile cannot make the history disagree
// with the id recorded for it. Without, of exactly the commits listed on its
// standard input, in that order, each with the paths it changed against its
// first parent, as the log of the whole prints them. "--" keeps the id, or
// anything, from being taken for a path.
std::vector<std::string> logCommand(const std::string& head) {
  std::vector<std::string> command = {"log",           "--name-status",  "-z", "--format=%x00%H%x00%ae%x00%cI%x00%P",
                                      "--no-show-signature", "--no-renames", "--no-ext-diff", "--no-textconv",
                                      "--diff-merges=first-parent"};
  if (head.empty()) {
    command.insert(command.end(), {"--no-walk=unsorted", "--stdin"});
  } else {
    command.push_back(head);
  }
  command.emplace_back("--");
  return command;
}

// The length of each line of a commit listing (a full id and a line feed),
// 0 for an empty listing. What git prints is checked before it goes back to
// git: one id of one length a line, nothing that could read as an option.
base::Result<std::size_t> listingLineLength(std::string_view listing) {
  if (listing.empty()) return std::size_t{0};
  const std::size_t id = listing.find('\n');
  const std::size_t line = id + 1;
  if ((id != 40 && id != 64) || listing.size() % line != 0) return base::Fail("invalid local Git commit list");
  for (std::size_t pos = 0; pos < listing.size(); pos += line) {
    if (listing[pos + id] != '\n' || !base::isLowerHex(listing.substr(pos, id))) {
      return base::Fail("invalid local Git commit list");
    }
  }
  return line;
}

// The tasks of one load in the order in which their failures are told: the
// first slice's log, the listing of the commits, the other slices' logs in
// history order, then the reductions of their merges in the same order. A task that fails of itself stops every
// task ranked after it, whose outcome can no longer matter; those before it
// run on, since their failure, if any, is the one to report.
class Ranks {
 public:
  Ranks(std::size_t count, std::stop_token caller) : sources_(count) {
    caller_.emplace(std::move(caller), [this] {
      for (std::stop_source& s : sources_) s.request_stop();
    });
  }
  std::stop_token token(std::size_t rank) const { return sources_[rank].get_token(); }
  void failed(std::size_t rank) {
    for (std::size_t r = rank + 1; r < sources_.size(); ++r) sources_[r].request_stop();
  }

 private:
  std::vector<std::stop_source> sources_;  // one per task, by rank; safe to stop from any thread
  std::optional<std::stop_callback<std::function<void()>>> caller_;
};

// One contiguous part of the history: its log and the reduction of its merges.
struct Slice {
  std::vector<std::string> command;
  std::string_view ids;  // the listing's lines for the log's standard input; empty with a head
  // Before the log, which hands merges to it, so that the log is gone first.
  std::optional<MergeReducer> merges;
  std::optional<base::Deferred<base::Result<std::vector<Commit>>>> log;
};

}  // namespace

unsigned HistorySlices(const base::RunPlan& plan) {
  if (plan.historySlices != 0) return plan.historySlices;
  return std::max(1u, std::min(base::os::UsableCores(), plan.historySlicesMax));
}

base::Result<GitHistory> LoadGit(const std::string& repo, const base::RunPlan& plan, std::stop_token stop,
                                 base::Progress* progress) {
  // A shallow clone lacks the older commits a change may go back to.
  auto shallow = runGit(repo, {"rev-parse", "--is-shallow-repository"}, stop);
  if (!shallow) return std::move(shallow).takeError();
  if (base::TrimSpace(*shallow) == "true") return base::Fail("local Git history is shallow; use a complete clone");

  if (stop.stop_requested()) return stopped();
  auto head = runGit(repo, {"rev-parse", "--verify", "HEAD^{commit}"}, stop);
  if (!head) return std::move(head).takeError();
  GitHistory result;
  result.Head = std::string(base::TrimSpace(*head));

  // git computes each commit's paths one commit after another on one core,
  // and that is most of a load; the commits are independent of each other.
  // So the first slice's log starts at once from the HEAD id, while the
  // commits are listed from the same id in the log's own order; then what
  // the first log has not yet read is cut into contiguous slices of the
  // same length, the first log stops at the first border, and each other
  // slice is read by a log of its own, given its ids. The logs' outputs, in
  // slice order, are the single log's byte for byte.
  const std::size_t most = HistorySlices(plan);
  // The first log, which reads from the HEAD id as the single log does,
  // ranks first; then the listing, the other logs, and the reductions of
  // the merges of each.
  Ranks ranks(1 + 2 * most, stop);
  constexpr std::size_t kListingRank = 1;
  auto logRank = [](std::size_t i) { return i == 0 ? 0 : 1 + i; };
  auto mergesRank = [most](std::size_t i) { return 1 + most + i; };
  SliceBorder border;
  // The listed ids, which the slices' logs read until they end.
  std::string listing;
  std::size_t line = 0;  // the length of one id and its line feed
  std::vector<std::unique_ptr<Slice>> parts;
  parts.reserve(most);
  auto start = [&](std::size_t i, std::vector<std::string> command, std::string_view ids, SliceBorder* end) {
    Slice& s = *parts.emplace_back(std::make_unique<Slice>());
    s.command = std::move(command);
    s.ids = ids;
    s.merges.emplace(repo, ranks.token(mergesRank(i)), [&ranks, r = mergesRank(i)] { ranks.failed(r); });
    // Each on a thread of its own at normal priority, since the run waits
    // for every one of them.
    s.log.emplace(true, [&repo, &ranks, &s, end, progress, r = logRank(i)](std::stop_token own) {
      std::stop_source either;
      std::stop_callback byRank(ranks.token(r), [&] { either.request_stop(); });
      std::stop_callback byOwner(own, [&] { either.request_stop(); });
      auto commits = readLog(repo, s.command, s.ids, *s.merges, either.get_token(), end, progress);
      if (!commits && !either.stop_requested()) ranks.failed(r);
      return commits;
    });
  };
  const bool firstAtOnce = most == 1 || !plan.historyListedFirst;
  if (firstAtOnce) start(0, logCommand(result.Head), {}, most > 1 ? &border : nullptr);

  std::optional<base::Error> listingFailed;
  if (most > 1) {
    auto listed = runGit(repo, {"rev-list", result.Head, "--"}, stop);
    auto length = listed ? listingLineLength(*listed) : base::Result<std::size_t>(std::move(listed).takeError());
    if (length) {
      line = *length;
      listing = std::move(*listed);
      if (progress != nullptr && line != 0) progress->SetTotal(listing.size() / line);
    } else {
      // The first log, ranked before, reads on to its end: its own failure,
      // if any, is the one to tell.
      listingFailed = std::move(length).takeError();
      ranks.failed(kListingRank);
      border.Set([](std::size_t) { return std::numeric_limits<std::size_t>::max(); });
    }
  }
  const std::size_t count = line == 0 ? 0 : listing.size() / line;
  if (most > 1 && !listingFailed) {
    std::size_t firstEnd = count;
    std::size_t slices = 1;
    border.Set([&](std::size_t read) {
      const std::size_t left = count > read ? count - read : 0;
      if (count < plan.commitsForHistorySlices || left < 2) return firstEnd = std::max(count, read);
      slices = std::min(most, left);
      return firstEnd = read + left / slices;
    });
    if (!firstAtOnce) start(0, logCommand(result.Head), {}, &border);
    for (std::size_t i = 1; i < slices; ++i) {
      const std::size_t from = firstEnd + (i - 1) * (count - firstEnd) / (slices - 1);
      const std::size_t to = firstEnd + i * (count - firstEnd) / (slices - 1);
      start(i, logCommand({}), std::string_view(listing).substr(from * line, (to - from) * line), nullptr);
    }
  }

  std::vector<base::Result<std::vector<Commit>>> logs;
  logs.reserve(parts.size());
  for (auto& s : parts) logs.push_back(s->log->Take());
  std::vector<base::Result<std::vector<MergeJob>>> reduced;
  reduced.reserve(parts.size());
  for (auto& s : parts) reduced.push_back(s->merges->Take());
  // Every child has ended by now; the first failure in rank order is the
  // one a single thread would have met. A failed listing ranks after the
  // first log and before the others, which then never started.
  const auto failure = [&](base::Error e) { return stop.stop_requested() ? stopped() : std::move(e); };
  for (auto& l : logs) {
    if (!l) return failure(std::move(l).takeError());
  }
  if (listingFailed) return failure(std::move(*listingFailed));
  for (auto& r : reduced) {
    if (!r) return failure(std::move(r).takeError());
  }

  // The slices cover the listing exactly, in its order; anything else (no
  // git gives it) would lose or repeat commits.
  std::size_t total = 0;
  for (auto& l : logs) total += l->size();
  if (most > 1) {
    bool same = total == count;
    std::size_t at = 0;
    for (auto& l : logs) {
      for (const Commit& c : *l) {
        same = same && std::string_view(listing).substr(at * line, line - 1) == c.Hash;
        ++at;
      }
    }
    if (!same) return base::Fail("local Git log disagrees with its commit list");
  }

  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::vector<Commit>& commits = *logs[i];
    for (MergeJob& m : *reduced[i]) {
      commits[m.index].Paths = std::move(m.paths);
      commits[m.index].AuthorAmbiguous = true;
    }
  }
  result.Commits = std::move(*logs[0]);
  result.Commits.reserve(total);
  for (std::size_t i = 1; i < logs.size(); ++i) {
    std::vector<Commit>& commits = *logs[i];
    result.Commits.insert(result.Commits.end(), std::make_move_iterator(commits.begin()),
                          std::make_move_iterator(commits.end()));
    std::vector<Commit>().swap(commits);
  }
  return result;
}

}  // namespace tallowmere::audit
