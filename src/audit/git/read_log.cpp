#include "audit/git/read_log.h"

#include <chrono>
#include <optional>
#include <thread>

#include "audit/git/parse_history.h"
#include "audit/git/run_git.h"
#include "base/os/process.h"

namespace tallowmere::audit {

namespace {

// git log writes its output commit by commit. Woken for each small write,
// the reader slows git itself (by a tenth on a virtual machine): once two
// reads in a row come short, a short pause lets the writes gather in the
// pipe. A log that fills the pipe gives long reads and is never paused.
constexpr std::size_t kShortRead = 16 * 1024;
constexpr std::chrono::milliseconds kGatherPause{5};

class CloseOnExit {
 public:
  explicit CloseOnExit(MergeReducer& merges) : merges_(merges) {}
  ~CloseOnExit() { merges_.Close(); }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  MergeReducer& merges_;
};

}  // namespace

base::Result<std::vector<Commit>> readLog(const std::string& repo, const std::vector<std::string>& subcommand,
                                          std::string_view input, MergeReducer& merges, std::stop_token stop,
                                          SliceBorder* border, base::Progress* progress) {
  CloseOnExit closing(merges);
  std::vector<Commit> commits;
  std::optional<std::size_t> cut;  // the first commit past the border
  std::size_t told = 0;            // commits added to progress so far
  auto tell = [&] {
    const std::size_t taken = cut ? *cut : commits.size();
    if (progress != nullptr && taken > told) progress->Add(taken - told);
    told = taken;
  };
  // The merge whose paths are still being read.
  std::optional<MergeJob> open;
  auto handOver = [&] {
    if (!open) return;
    open->paths = std::move(commits[open->index].Paths);
    commits[open->index].Paths.clear();
    merges.Add(std::move(*open));
    open.reset();
  };
  HistoryParser parser(commits, [&](std::string_view parents) {
    if (cut) return;
    handOver();
    if (border != nullptr && !border->Admit(commits.size() - 1)) {
      cut = commits.size() - 1;
      return;
    }
    const std::vector<std::string_view> ids = parentIds(parents);
    if (ids.size() < 2) return;
    open.emplace();
    open->index = commits.size() - 1;
    open->hash = commits.back().Hash;
    open->parents.assign(ids.begin(), ids.end());
  });

  base::os::ChildProcess child;
  std::string startError;
  if (!child.Start(gitCommand(repo, subcommand), startError)) return gitFailure("log", startError);
  std::stop_callback interrupt(stop, [&] { child.Interrupt(); });
  child.Write(input);
  child.CloseInput();

  // A fault in the output counts only if git succeeds: the rest is read
  // and dropped, so that git's own failure, which comes first, is told.
  std::optional<base::Error> fault;
  std::string buffer;  // output read but not yet parsed
  bool lastShort = false;
  for (;;) {
    const std::size_t before = buffer.size();
    if (!child.Read(buffer)) break;
    const bool isShort = buffer.size() - before < kShortRead;
    if (!fault) {
      auto used = parser.Consume(buffer);
      if (used) {
        buffer.erase(0, *used);
      } else {
        fault = std::move(used).takeError();
      }
    }
    if (fault) buffer.clear();
    tell();
    if (cut) {
      child.Interrupt();
      break;
    }
    if (isShort && lastShort) std::this_thread::sleep_for(kGatherPause);
    lastShort = isShort;
  }
  const base::os::ProcessResult result = child.Wait();
  if (cut) {
    commits.resize(*cut);
    return commits;
  }
  if (!result.Succeeded()) return gitFailure("log", base::os::FailureText(result));
  if (fault) return std::move(*fault);
  if (auto s = parser.Finish(buffer); !s) return std::move(s).takeError();
  tell();
  handOver();
  return commits;
}

}  // namespace tallowmere::audit
