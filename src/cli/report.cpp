#include "cli/commands.h"
#include "cli/revision.h"
#include "render/generate.h"
#include "render/output_directory.h"

namespace tallowmere::cli {

int Report(const Options& opts, std::ostream& out, std::ostream& err, const StageObserver& stages) {
  Analysed analysed;
  if (auto done = Analyse(opts, analysed, stages); !done) return FailWith(err, done.error());

  render::OutputDirectory directory(opts.out);
  if (auto written = render::Generate(analysed.extract->Metadata, analysed.digests, kBuildRevision,
                                      *analysed.report, analysed.git.Head, directory);
      !written) {
    return FailWith(err, "error: " + written.error());
  }
  stages("generate and publish");

  out << analysed.report->Verdict << '\n' << "Evidence written to " << opts.out << '\n';
  return kOk;
}

}  // namespace tallowmere::cli
