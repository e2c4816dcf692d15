#include "cli/run.h"

#include <optional>
#include <utility>

#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/git/load_git.h"
#include "audit/ingest/parse_extract.h"
#include "base/deferred.h"
#include "base/digest.h"
#include "base/os/fs.h"
#include "base/os/memory.h"
#include "base/run_plan.h"
#include "cli/console_line.h"
#include "cli/options.h"
#include "cli/revision.h"
#include "render/generate.h"
#include "render/output_directory.h"

namespace tallowmere::cli {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 2;

constexpr const char* kUsage = "usage: tallowmere --version | report --extract FILE --config FILE [--repo PATH] [--out DIR]";

// Messages carry input text as it stands; the console still gets one line.
int failWith(std::ostream& err, const std::string& line) {
  err << ConsoleLine(line) << '\n';
  return kFailed;
}

// The extract read, hashed and parsed, and analysed as far as it goes
// without the history. Each member is set by the stage that makes it; the
// analysis refers into the extract and the configuration, so neither moves.
struct ReadExtract {
  std::optional<audit::Extract> extract;
  render::InputDigests digests;
  std::optional<audit::Analysis> analysis;
};

// Reads, hashes and parses the extract and starts the analysis. The error is
// the whole line the user reads. The input bytes are gone when it returns:
// the records own copies of what they took, the manifest needs only the
// digests, and at a million events the bytes would add a quarter of a
// gigabyte to the run's peak.
base::Status readExtract(const ReportOptions& opts, const std::string& configBytes, const audit::Config& config,
                         bool gitFlag, ReadExtract& into, const StageObserver& stages) {
  {
    auto bytes = base::os::ReadFile(opts.extract);
    if (!bytes) return base::Fail("error: " + bytes.error());
    stages("read extract");
    // The digests need only the bytes, which stay unchanged until taken.
    base::Deferred<render::InputDigests> digests(
        bytes->size() >= base::kRunPlan.bytesToHashBeside,
        [&](std::stop_token) { return render::InputDigests{base::digest(*bytes), base::digest(configBytes)}; },
        gitFlag ? base::kGiveWayToGit : base::Priority::Normal);
    auto parsed = audit::ParseExtract(*bytes, config);
    if (!parsed) return base::Fail("error: " + opts.extract + " " + parsed.error());
    into.digests = digests.Take();
    into.extract.emplace(std::move(*parsed));
    stages("parse extract");
  }
  into.analysis.emplace(*into.extract, gitFlag, config);
  stages("analyse without history");
  return {};
}

// The run's stages in their fixed order; the first that fails ends the run
// with one line. How the work is shared among threads, and why, is
// base/run_plan.h: work started early is only looked at where this order
// takes it, so the error the user reads is always the first in this order.
int report(const ReportOptions& opts, std::ostream& out, std::ostream& err, const StageObserver& stages) {
  auto configBytes = base::os::ReadFile(opts.config);
  if (!configBytes) return failWith(err, "error: " + configBytes.error());
  auto config = audit::ParseConfig(*configBytes);
  if (!config) return failWith(err, "error: " + opts.config + ": " + config.error());
  stages("read configuration");

  // Before any second thread starts. The size is only a hint: an extract
  // that cannot be measured is reported by the read.
  const auto extractSize = base::os::FileSize(opts.extract);
  base::os::ReserveHeap(base::HeapForExtract(extractSize ? *extractSize : 0));

  // The history needs only the --repo path, so git runs from here, while the
  // extract is read. A run that fails before the history is taken destroys
  // the Deferred, which asks the loader to stop: the git children running at
  // the time are ended and reaped, and no other is started.
  const bool gitFlag = !opts.repo.empty();
  base::Deferred<base::Result<audit::GitHistory>> history(gitFlag, [&](std::stop_token stop) {
    return audit::LoadGit(opts.repo, std::move(stop));
  });

  // Beside git, on a thread that gives way to it and ends here; without
  // --repo, on this thread.
  ReadExtract read;
  base::Deferred<base::Status> extractRead(
      gitFlag, [&](std::stop_token) { return readExtract(opts, *configBytes, *config, gitFlag, read, stages); },
      base::kGiveWayToGit);
  if (auto done = extractRead.Take(); !done) return failWith(err, done.error());

  // Without --repo the history stays empty: no commits, no head.
  audit::GitHistory git;
  if (gitFlag) {
    auto loaded = history.Take();
    if (!loaded) return failWith(err, "error: " + loaded.error());
    git = std::move(*loaded);
    stages("read history");
  }

  audit::Report result = read.analysis->Finish(git.Commits);
  // The report holds its own copy of every attributed event and nothing later
  // reads the extract's list; at a million events it is over half a gigabyte.
  std::vector<audit::AuditEvent>().swap(read.extract->Events);
  stages("analyse");

  render::OutputDirectory directory(opts.out);
  if (auto written = render::Generate(read.extract->Metadata, read.digests, kBuildRevision, result, git.Head, directory);
      !written) {
    return failWith(err, "error: " + written.error());
  }
  stages("generate and publish");

  out << result.Verdict << '\n' << "Evidence written to " << opts.out << '\n';
  return kOk;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const StageObserver& stages) {
  if (args.size() == 1 && args[0] == "--version") {
    out << "tallowmere " << kBuildRevision << '\n';
    return kOk;
  }
  if (args.empty() || args[0] != "report") return failWith(err, kUsage);

  ReportOptions opts;
  if (ParseReportOptions({args.begin() + 1, args.end()}, opts, err) != ParseOutcome::Ok) return kFailed;
  if (opts.extract.empty() || opts.config.empty() || !opts.positional.empty()) {
    return failWith(err, "error: --extract and --config are required; no positional arguments");
  }
  const StageObserver ignore = [](std::string_view) {};
  return report(opts, out, err, stages ? stages : ignore);
}

}  // namespace tallowmere::cli
