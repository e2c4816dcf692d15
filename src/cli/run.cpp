#include "cli/run.h"

#include <algorithm>
#include <vector>

#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/git/load_git.h"
#include "audit/ingest/parse_extract.h"
#include "base/deferred.h"
#include "base/digest.h"
#include "base/os/fs.h"
#include "base/os/memory.h"
#include "base/os/thread.h"
#include "cli/console_line.h"
#include "cli/options.h"
#include "cli/revision.h"
#include "render/publish_report.h"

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

// One pass in a fixed order; the first failing stage ends the run with one
// line. Work that needs nothing from a stage before it may be started early
// on a second thread, but its result, and so its error, is only looked at
// where the single pass would have computed it: the error the user reads is
// always the first in that order.
int report(const ReportOptions& opts, std::ostream& out, std::ostream& err) {
  auto configBytes = base::os::ReadFile(opts.config);
  if (!configBytes) return failWith(err, "error: " + configBytes.error());
  auto config = audit::ParseConfig(*configBytes);
  if (!config) return failWith(err, "error: " + opts.config + ": " + config.error());

  // Before the history's thread starts and the extract is read. The size is
  // only a hint: an extract that cannot be measured is reported by the read.
  const auto extractSize = base::os::FileSize(opts.extract);
  base::os::ReserveHeap(HeapForExtract(extractSize ? *extractSize : 0));

  // The history needs only the --repo path, so git runs on a thread of its
  // own from here, while the extract is read and parsed. Its result, and so
  // its error, is taken below where a single pass would have loaded it. A run
  // that fails before then destroys the Deferred, which asks the loader to
  // stop: the git children running at the time are ended and reaped, and no
  // other is started.
  const bool gitFlag = !opts.repo.empty();
  base::Deferred<base::Result<audit::GitHistory>> history(gitFlag, [&](std::stop_token stop) {
    return gitFlag ? audit::LoadGit(opts.repo, std::move(stop)) : base::Result<audit::GitHistory>(audit::GitHistory{});
  });
  // git's log is what such a run waits for longest. On a shared core the
  // extract's read and parse, and what they start, give way to it: they have
  // the time it takes.
  if (gitFlag) base::os::LowerThreadPriority();

  auto extractBytes = base::os::ReadFile(opts.extract);
  if (!extractBytes) return failWith(err, "error: " + extractBytes.error());
  // The digests need only the bytes, which stay unchanged until taken.
  base::Deferred<render::InputDigests> digests(extractBytes->size() >= kBytesForASecondThread, [&](std::stop_token) {
    return render::InputDigests{base::digest(*extractBytes), base::digest(*configBytes)};
  });
  auto extract = audit::ParseExtract(*extractBytes, *config);
  if (!extract) return failWith(err, "error: " + opts.extract + " " + extract.error());
  // The records own copies of what they took from the bytes, and the
  // manifest needs only their digest: past this point the raw extract, as
  // large as the page, would only add to the run's peak memory.
  const render::InputDigests inputDigests = digests.Take();
  std::string().swap(*extractBytes);

  // What the analysis needs no history for is done while git may still run.
  // It cannot fail, so the history's error still comes next.
  audit::Analysis analysis(*extract, gitFlag, *config);
  auto loaded = history.Take();
  if (!loaded) return failWith(err, "error: " + loaded.error());

  audit::Report result = analysis.Finish(loaded->Commits);
  // The report holds its own copy of every attributed event and nothing later
  // reads the extract's list; at a million events it is over half a gigabyte,
  // which would otherwise still be held while the output files are built.
  std::vector<audit::AuditEvent>().swap(extract->Events);

  // The files are made straight into the output's staging directory: at a
  // million events the page alone is over half a gigabyte, never held whole.
  if (auto written = render::PublishReport(opts.out, extract->Metadata, inputDigests, kBuildRevision, result,
                                           loaded->Head);
      !written) {
    return failWith(err, "error: " + written.error());
  }
  const std::string verdict = result.Verdict;

  out << verdict << '\n' << "Evidence written to " << opts.out << '\n';
  return kOk;
}

}  // namespace

std::size_t HeapForExtract(std::uint64_t extractBytes) {
  constexpr std::uint64_t kPerExtractByte = 6;
  constexpr std::uint64_t kFloor = std::uint64_t{64} << 20;
  // Beyond what the address space could hold, the reservation would fail
  // anyway; the cap only keeps the product from wrapping around.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 46;
  return static_cast<std::size_t>(std::min(kCap, kFloor + kPerExtractByte * std::min(extractBytes, kCap)));
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
  return report(opts, out, err);
}

}  // namespace tallowmere::cli
