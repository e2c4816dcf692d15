#include "cli/commands.h"
#include "cli/revision.h"
#include "render/generate.h"
#include "render/output_directory.h"

namespace tallowmere::cli {

int Report(const Options& opts, std::ostream& out, std::ostream& err, const StageObserver& observer) {
  // Before everything that runs a stage, so that it ends last: a stage that
  // is given up is told only once its threads have ended.
  StageTeller teller(observer);
  Analysed analysed;
  if (auto done = Analyse(opts, analysed, teller); !done) return FailWith(err, done.error());

  base::Progress* const writing = teller.Begin(stages::kGenerateAndPublish);
  render::OutputDirectory directory(opts.out);
  if (auto written = render::Generate(analysed.extract->Metadata, analysed.digests, kBuildRevision,
                                      *analysed.report, analysed.git.Head, directory, base::kRunPlan, writing,
                                      opts.population);
      !written) {
    return FailWith(err, "error: " + written.error());
  }
  teller.End(stages::kGenerateAndPublish);

  out << analysed.report->Verdict << '\n' << "Evidence written to " << opts.out << '\n';
  return kOk;
}

}  // namespace tallowmere::cli
