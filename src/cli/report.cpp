#include "cli/commands.h"
#include "cli/revision.h"
#include "render/generate.h"
#include "render/output_directory.h"

namespace tallowmere::cli {

int Report(const Options& opts, std::ostream& out, std::ostream& err, StageTable& stages,
           const base::RunPlan& plan) {
  HeldAnalysed held;
  Analysed& analysed = *held;
  if (auto done = Analyse(opts, analysed, stages, plan); !done) return FailWith(err, done.error());

  base::Progress* const writing = stages.Begin(StageId::GenerateAndPublish);
  render::OutputDirectory directory(opts.out);
  if (auto written = render::Generate(analysed.extract->Metadata, analysed.digests, kBuildRevision,
                                      *analysed.report, analysed.GitHead(), directory, plan, writing,
                                      opts.population);
      !written) {
    return FailWith(err, ErrorLine(written.error()));
  }
  stages.End(StageId::GenerateAndPublish);

  out << analysed.report->Verdict << '\n' << "Evidence written to " << opts.out << '\n';
  return kOk;
}

}  // namespace tallowmere::cli
