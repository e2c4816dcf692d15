#include "render/generate.h"

#include <utility>

#include "base/deferred.h"
#include "render/findings_csv.h"
#include "render/out_file.h"
#include "render/page.h"
#include "render/report_window.h"
#include "render/summary.h"

namespace tallowmere::render {

namespace {

// findings.csv and summary.json as finished: their digests, or the first
// failure of each.
struct Tables {
  base::Result<std::string> findings;
  base::Result<std::string> summary;
};

}  // namespace

base::Status Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                      std::string_view version, const audit::Report& report, std::string_view gitHead,
                      OutputSink& to, const base::RunPlan& plan, base::Progress* progress) {
  const auto window = ReportWindow::Of(report);
  if (!window) return base::Fail(window.error());
  if (auto opened = to.Open(); !opened) return opened;

  OutFile html(to, Output::ReportHtml, progress);
  OutFile findings(to, Output::FindingsCsv, progress);
  OutFile summary(to, Output::SummaryJson, progress);
  OutFile manifest(to, Output::ManifestJson, progress);

  // findings.csv and summary.json read only the report and cannot fail but
  // for their writes.
  base::Deferred<Tables> tables(report.Findings.size() >= plan.findingsForASecondThread, [&](std::stop_token) {
    FindingsCsv(report.Findings, findings);
    auto findingsDigest = findings.Finish();
    summary.Buffer() += SummaryJson(report, metadata, *window);
    return Tables{std::move(findingsDigest), summary.Finish()};
  });
  RenderPage(report, metadata, version, inputs.extract, *window, html, plan.rowsForASecondThread);
  auto htmlDigest = html.Finish();
  Tables t = tables.Take();
  if (!htmlDigest) return std::move(htmlDigest).takeError();
  if (!t.findings) return std::move(t.findings).takeError();
  if (!t.summary) return std::move(t.summary).takeError();

  PerOutput<std::string> digests;
  digests[Output::ReportHtml] = std::move(*htmlDigest);
  digests[Output::FindingsCsv] = std::move(*t.findings);
  digests[Output::SummaryJson] = std::move(*t.summary);
  manifest.Buffer() += ManifestJson(version, gitHead, inputs, digests);
  if (auto finished = manifest.Finish(); !finished) return std::move(finished).takeError();
  return to.Publish();
}

}  // namespace tallowmere::render
