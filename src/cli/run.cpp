#include "cli/run.h"

#include <vector>

#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/git/load_git.h"
#include "audit/ingest/parse_extract.h"
#include "base/os/fs.h"
#include "cli/console_line.h"
#include "cli/options.h"
#include "cli/revision.h"
#include "render/generate.h"
#include "render/write.h"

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

// One straight pass; the first failing stage ends the run with one line.
int report(const ReportOptions& opts, std::ostream& out, std::ostream& err) {
  auto configBytes = base::os::ReadFile(opts.config);
  if (!configBytes) return failWith(err, "error: " + configBytes.error());
  auto config = audit::ParseConfig(*configBytes);
  if (!config) return failWith(err, "error: " + opts.config + ": " + config.error());

  auto extractBytes = base::os::ReadFile(opts.extract);
  if (!extractBytes) return failWith(err, "error: " + extractBytes.error());
  auto extract = audit::ParseExtract(*extractBytes, *config);
  if (!extract) return failWith(err, "error: " + opts.extract + " " + extract.error());

  const bool gitFlag = !opts.repo.empty();
  audit::GitHistory history;
  if (gitFlag) {
    auto loaded = audit::LoadGit(opts.repo);
    if (!loaded) return failWith(err, "error: " + loaded.error());
    history = std::move(*loaded);
  }

  const audit::Report result = audit::Analyze(*extract, history.Commits, gitFlag, *config);
  // The report holds its own copy of every attributed event and nothing later
  // reads the extract's list; at a million events it is over half a gigabyte,
  // which would otherwise still be held while the output files are built.
  std::vector<audit::AuditEvent>().swap(extract->Events);

  auto files = render::Generate(extract->Metadata, *extractBytes, *configBytes, kBuildRevision, result, history.Head);
  if (!files) return failWith(err, "error: " + files.error());
  if (auto written = render::Write(opts.out, *files); !written) return failWith(err, "error: " + written.error());

  out << result.Verdict << '\n' << "Evidence written to " << opts.out << '\n';
  return kOk;
}

}  // namespace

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
