#include "render/generate.h"

#include <optional>
#include <utility>

#include "base/deferred.h"
#include "render/changes_csv.h"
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
                      OutputSink& to, const base::RunPlan& plan, base::Progress* progress, bool population) {
  const auto window = ReportWindow::Of(report);
  if (!window) return base::Fail(window.error());
  const std::span<const Output> made = OutputsMade(population);
  if (auto opened = to.Open(made); !opened) return opened;

  OutFile html(to, Output::ReportHtml, progress);
  OutFile findings(to, Output::FindingsCsv, progress);
  OutFile summary(to, Output::SummaryJson, progress);
  OutFile manifest(to, Output::ManifestJson, progress);
  std::optional<OutFile> changes;
  if (population) changes.emplace(to, Output::ChangesCsv, progress);

  // changes.csv reads only the report and cannot fail but for its writes.
  base::Deferred<base::Result<std::string>> changesMade(
      population && report.EventCount >= static_cast<std::int64_t>(plan.rowsForASecondThread),
      [&](std::stop_token) -> base::Result<std::string> {
        ChangesCsv(report, *changes);
        return changes->Finish();
      });

  // findings.csv and summary.json read only the report and cannot fail but
  // for their writes.
  base::Deferred<Tables> tables(report.Findings.size() >= plan.findingsForASecondThread, [&](std::stop_token) {
    FindingsCsv(report.Findings, findings);
    auto findingsDigest = findings.Finish();
    summary.Append(SummaryJson(report, metadata, *window));
    return Tables{std::move(findingsDigest), summary.Finish()};
  });
  RenderPage(report, metadata, version, inputs.extract, *window, html, plan);
  auto htmlDigest = html.Finish();
  Tables t = tables.Take();
  PerOutput<std::string> digests;
  if (!htmlDigest) return std::move(htmlDigest).takeError();
  if (!t.findings) return std::move(t.findings).takeError();
  if (!t.summary) return std::move(t.summary).takeError();
  if (population) {
    auto changesDigest = changesMade.Take();
    if (!changesDigest) return std::move(changesDigest).takeError();
    digests[Output::ChangesCsv] = std::move(*changesDigest);
  }

  digests[Output::ReportHtml] = std::move(*htmlDigest);
  digests[Output::FindingsCsv] = std::move(*t.findings);
  digests[Output::SummaryJson] = std::move(*t.summary);
  manifest.Append(ManifestJson(version, gitHead, inputs, digests, made));
  if (auto finished = manifest.Finish(); !finished) return std::move(finished).takeError();
  return to.Publish();
}

}  // namespace tallowmere::render
