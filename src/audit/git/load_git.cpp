#include "audit/git/load_git.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "audit/git/merge_reducer.h"
#include "audit/git/read_log.h"
#include "audit/git/run_git.h"
#include "base/deferred.h"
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

bool isLowerHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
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
    if (listing[pos + id] != '\n' || !isLowerHex(listing.substr(pos, id))) {
      return base::Fail("invalid local Git commit list");
    }
  }
  return line;
}

// The tasks of one load in the order in which a single thread would meet
// their failures: the slices' logs in history order, then the reductions of
// their merges in the same order. A task that fails of itself stops every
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

HistorySlicing DefaultSlicing() {
  return {std::min(base::os::UsableCores(), base::kRunPlan.historySlicesMax), base::kRunPlan.commitsForHistorySlices};
}

base::Result<GitHistory> LoadGit(const std::string& repo, std::stop_token stop) {
  return LoadGit(repo, DefaultSlicing(), std::move(stop));
}

base::Result<GitHistory> LoadGit(const std::string& repo, const HistorySlicing& slicing, std::stop_token stop) {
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
  // So the commits are listed from the same id, in the log's own order, and
  // cut into contiguous slices, each read by a log of its own at once; their
  // outputs, in slice order, are the single log's byte for byte.
  std::string listing;
  std::size_t line = 0;
  std::size_t count = 0;
  std::size_t slices = 1;
  if (slicing.slices > 1) {
    if (stop.stop_requested()) return stopped();
    auto listed = runGit(repo, {"rev-list", result.Head, "--"}, stop);
    if (!listed) return std::move(listed).takeError();
    auto length = listingLineLength(*listed);
    if (!length) return std::move(length).takeError();
    line = *length;
    count = line == 0 ? 0 : listed->size() / line;
    if (count >= std::max<std::size_t>(slicing.fromCommits, 2)) {
      slices = std::min<std::size_t>(slicing.slices, count);
      listing = std::move(*listed);
    }
  }

  if (stop.stop_requested()) return stopped();
  Ranks ranks(2 * slices, stop);
  std::vector<std::unique_ptr<Slice>> parts;
  parts.reserve(slices);
  for (std::size_t i = 0; i < slices; ++i) {
    Slice& s = *parts.emplace_back(std::make_unique<Slice>());
    if (slices == 1) {
      s.command = logCommand(result.Head);
    } else {
      s.command = logCommand({});
      const std::size_t from = i * count / slices;
      const std::size_t to = (i + 1) * count / slices;
      s.ids = std::string_view(listing).substr(from * line, (to - from) * line);
    }
    s.merges.emplace(repo, ranks.token(slices + i), [&ranks, slices, i] { ranks.failed(slices + i); });
    // The first slice is read on this thread when its result is taken; the
    // others meanwhile on threads of their own, at normal priority, since
    // the run waits for every one of them.
    s.log.emplace(i > 0, [&repo, &ranks, &s, i](std::stop_token own) -> base::Result<std::vector<Commit>> {
      std::stop_source either;
      std::stop_callback byRank(ranks.token(i), [&] { either.request_stop(); });
      std::stop_callback byOwner(own, [&] { either.request_stop(); });
      auto commits = readLog(repo, s.command, s.ids, *s.merges, either.get_token());
      if (!commits && !either.stop_requested()) ranks.failed(i);
      return commits;
    });
  }

  std::vector<base::Result<std::vector<Commit>>> logs;
  logs.reserve(slices);
  for (auto& s : parts) logs.push_back(s->log->Take());
  std::vector<base::Result<std::vector<MergeJob>>> reduced;
  reduced.reserve(slices);
  for (auto& s : parts) reduced.push_back(s->merges->Take());
  // Every child has ended by now; the first failure in rank order is the
  // one a single thread would have met.
  for (auto& l : logs) {
    if (!l) return stop.stop_requested() ? stopped() : std::move(l).takeError();
  }
  for (auto& r : reduced) {
    if (!r) return stop.stop_requested() ? stopped() : std::move(r).takeError();
  }

  std::size_t total = 0;
  for (std::size_t i = 0; i < slices; ++i) {
    std::vector<Commit>& commits = *logs[i];
    for (MergeJob& m : *reduced[i]) {
      commits[m.index].Paths = std::move(m.paths);
      commits[m.index].AuthorAmbiguous = true;
    }
    total += commits.size();
  }
  result.Commits = std::move(*logs[0]);
  result.Commits.reserve(total);
  for (std::size_t i = 1; i < slices; ++i) {
    std::vector<Commit>& commits = *logs[i];
    result.Commits.insert(result.Commits.end(), std::make_move_iterator(commits.begin()),
                          std::make_move_iterator(commits.end()));
    std::vector<Commit>().swap(commits);
  }
  return result;
}

}  // namespace tallowmere::audit
