#include "cli/run.h"

#include "cli/commands.h"
#include "cli/console_line.h"
#include "cli/options.h"
#include "cli/revision.h"

namespace tallowmere::cli {

namespace {

// Its beginning is report's line as users and their scripts know it; report's
// --population switch is documented in the README (see OptionSpec::listed).
constexpr const char* kUsage =
    "usage: tallowmere --version | report --extract FILE --config FILE [--repo PATH] [--out DIR]"
    " | verify --evidence DIR --extract FILE --config FILE [--repo PATH]"
    " | sample --evidence DIR --size N --seed TEXT [--per application] [--findings with|without] [--out DIR]";

}  // namespace

int FailWith(std::ostream& err, const std::string& line) {
  err << ConsoleLine(line) << '\n';
  return kFailed;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, StageTable& stages) {
  if (args.size() == 1 && args[0] == "--version") {
    out << "tallowmere " << kBuildRevision << '\n';
    return kOk;
  }
  const bool report = !args.empty() && args[0] == "report";
  const bool verify = !args.empty() && args[0] == "verify";
  const bool sample = !args.empty() && args[0] == "sample";
  if (!report && !verify && !sample) return FailWith(err, kUsage);

  // The one plan of a run; the commands pass it on to every stage.
  const base::RunPlan& plan = base::kRunPlan;
  const OptionSet& set = report ? kReportOptions : verify ? kVerifyOptions : kSampleOptions;
  Options opts;
  if (ParseOptions(set, {args.begin() + 1, args.end()}, opts, err) != ParseOutcome::Ok) return kFailed;
  if (report) {
    if (opts.extract.empty() || opts.config.empty() || !opts.positional.empty()) {
      return FailWith(err, ErrorLine("--extract and --config are required; no positional arguments"));
    }
    return Report(opts, out, err, stages, plan);
  }
  if (sample) {
    if (opts.evidence.empty() || opts.size.empty() || opts.seed.empty() || !opts.positional.empty()) {
      return FailWith(err, ErrorLine("--evidence, --size and --seed are required; no positional arguments"));
    }
    return Sample(opts, out, err);
  }
  if (opts.evidence.empty() || opts.extract.empty() || opts.config.empty() || !opts.positional.empty()) {
    return FailWith(err, ErrorLine("--evidence, --extract and --config are required; no positional arguments"));
  }
  return Verify(opts, out, err, stages, plan);
}

}  // namespace tallowmere::cli
