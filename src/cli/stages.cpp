#include "cli/stages.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "audit/ingest/parse_extract.h"
#include "base/deferred.h"
#include "base/digest.h"
#include "base/os/fs.h"
#include "base/os/memory.h"
#include "base/release_behind.h"
#include "base/run_plan.h"

namespace tallowmere::cli {

namespace {

// The extract is hashed a piece at a time, each told to the release behind
// the readers; a mebibyte, as the parse tells its progress.
constexpr std::size_t kHashPiece = std::size_t{1} << 20;

// Reads, hashes and parses the extract and starts the analysis. The input
// bytes are gone when it returns, and most of them before: the records own
// copies of what they took, the manifest needs only the digests, and at a
// million events the bytes would add a quarter of a gigabyte to what the end
// of the parse holds. So what both the parse and the hash have left behind
// is given back as they go.
base::Status readExtract(const Options& opts, const std::string& configBytes, bool gitFlag, Analysed& into,
                         StageTable& stages, const base::RunPlan& plan) {
  {
    stages.Begin(StageId::ReadExtract);
    auto loaded = base::os::LoadFile(opts.extract);
    if (!loaded) return base::Fail(ErrorLine(loaded.error()));
    const std::string_view bytes = loaded->view();
    stages.End(StageId::ReadExtract);
    base::Progress* const parsing = stages.Begin(StageId::ParseExtract);
    // Declared before the readers, which tell it how far they are until
    // both are done.
    base::ReleaseBehind behind(plan.extractReleaseStep,
                               [&](std::size_t from, std::size_t below) { return loaded->Release(from, below); });
    // The digests need only the bytes, which stay as they are until both
    // readers have passed them.
    base::Deferred<render::InputDigests> digests(
        bytes.size() >= plan.bytesToHashBeside,
        [&](std::stop_token) {
          base::Digester sum;
          for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t piece = std::min(bytes.size() - at, kHashPiece);
            sum.Add(bytes.substr(at, piece));
            at += piece;
            behind.Passed(base::ReleaseBehind::kSecond, at);
          }
          return render::InputDigests{sum.Finish(), base::digest(configBytes)};
        },
        gitFlag ? base::kGiveWayToGit : base::Priority::Normal);
    auto parsed = audit::ParseExtract(
        bytes, *into.config,
        audit::ParseOptions{.progress = parsing,
                            .passed =
                                [&](std::size_t from, std::size_t at) {
                                  behind.Passed(base::ReleaseBehind::kFirst, at, from);
                                },
                            .bytesToSplit = plan.bytesToSplitParse,
                            .priority = gitFlag ? base::kGiveWayToGit : base::Priority::Normal});
    if (!parsed) return base::Fail(ExtractErrorLine(opts.extract, parsed.error()));
    into.digests = digests.Take();
    into.extract.emplace(std::move(*parsed));
    stages.End(StageId::ParseExtract);
  }
  stages.Begin(StageId::AnalyseWithoutHistory);
  into.analysis.emplace(*into.extract, gitFlag, *into.config);
  stages.End(StageId::AnalyseWithoutHistory);
  return {};
}

// Set once, by main, before any command runs.
bool leaveToProcessEnd = false;
// The last analysis left for the process's end; reachable, never freed.
Analysed* leftToProcessEnd = nullptr;

}  // namespace

void LeaveMemoryToProcessEnd() { leaveToProcessEnd = true; }

HeldAnalysed::~HeldAnalysed() {
  if (leaveToProcessEnd) delete std::exchange(leftToProcessEnd, held_.release());
}

std::string ErrorLine(std::string_view what) { return "error: " + std::string(what); }
std::string ExtractErrorLine(std::string_view path, std::string_view what) {
  return ErrorLine(std::string(path) + " " + std::string(what));
}
std::string ConfigErrorLine(std::string_view path, std::string_view what) {
  return ErrorLine(std::string(path) + ": " + std::string(what));
}

base::Status Analyse(const Options& opts, Analysed& into, StageTable& stages, const base::RunPlan& plan) {
  stages.Begin(StageId::ReadConfiguration);
  auto configBytes = base::os::ReadFile(opts.config);
  if (!configBytes) return base::Fail(ErrorLine(configBytes.error()));
  auto config = audit::ParseConfig(*configBytes);
  if (!config) return base::Fail(ConfigErrorLine(opts.config, config.error()));
  into.config.emplace(std::move(*config));
  stages.End(StageId::ReadConfiguration);

  // Before any second thread starts. The size is only a hint: an extract
  // that cannot be measured is reported by the read.
  const auto extractSize = base::os::FileSize(opts.extract);
  base::os::ReserveHeap(base::HeapForExtract(extractSize ? *extractSize : 0));

  // The history needs only the --repo path, so git runs from here, while the
  // extract is read. A run that fails before the history is taken destroys
  // the Deferred, which asks the loader to stop: the git children running at
  // the time are ended and reaped, and no other is started.
  const bool gitFlag = !opts.repo.empty();
  base::Progress* const loading = gitFlag ? stages.Begin(StageId::ReadHistory) : nullptr;
  base::Deferred<base::Result<audit::GitHistory>> history(gitFlag, [&](std::stop_token stop) {
    return audit::LoadGit(opts.repo, plan, std::move(stop), loading);
  });

  // Beside git, on a thread that gives way to it and ends here; without
  // --repo, on this thread.
  base::Deferred<base::Status> extractRead(
      gitFlag, [&](std::stop_token) { return readExtract(opts, *configBytes, gitFlag, into, stages, plan); },
      base::kGiveWayToGit);
  if (auto done = extractRead.Take(); !done) return done;

  if (gitFlag) {
    auto loaded = history.Take();
    if (!loaded) return base::Fail(ErrorLine(loaded.error()));
    into.git.emplace(std::move(*loaded));
    stages.End(StageId::ReadHistory);
  }

  stages.Begin(StageId::Analyse);
  static const std::vector<audit::Commit> kNoCommits;
  into.report.emplace(into.analysis->Finish(into.git ? into.git->Commits : kNoCommits));
  // The report refers to nothing of the analysis, whose order of the events
  // and state per change (32 MB at a million events) would otherwise be held
  // through the files, beside the pieces they are made of.
  into.analysis.reset();
  stages.End(StageId::Analyse);
  return {};
}

}  // namespace tallowmere::cli
