/*
 * Builds the report in two stages that share report_. Construction copies the coverage, adds one
 * empty section per configured application, assesses the coverage and files the changes. Finish
 * then attributes commits if Git is enabled, sorts the findings, sets the verdict and gives the
 * report away.
 */
#include "audit/analyze/analyze.h"

#include <optional>

#include "audit/analyze/commit_index.h"
#include "audit/analyze/coverage.h"
#include "audit/analyze/finding_order.h"
#include "audit/analyze/source_map.h"
#include "audit/analyze/verdict.h"

namespace tallowmere::audit {

namespace {

// The report as it stands before any change is looked at: the coverage
// findings come first.
Report started(const Extract& extract, bool gitFlag, const Config& config) {
  Report report;
  report.Coverage = extract.Coverage;
  report.GitEnabled = gitFlag;
  report.Sections.reserve(config.Applications.size());
  for (const Application& app : config.Applications) report.Sections.push_back(Section{app.Name, {}});
  assessCoverage(config, report);
  return report;
}

}  // namespace

// Members initialize in declaration order, so the sections exist before attribution_ files results
// into them.
Analysis::Analysis(const Extract& extract, bool gitFlag, const Config& config)
    : config_(config),
      report_(started(extract, gitFlag, config)),
      tables_(config),
      attribution_(extract.Events, tables_, report_) {}

Report Analysis::Finish(const std::vector<Commit>& commits) {
  std::optional<CommitIndex> index;
  if (report_.GitEnabled) index.emplace(commits, compileSourcePatterns(config_.SourceMapping));
  attribution_.Finish(index ? &*index : nullptr);
  orderFindings(report_.Findings);
  report_.Verdict = verdictFor(report_.Coverage, report_.Findings.size());
  // Moved, not copied: the findings point at results held inside this report.
  return std::move(report_);
}

}  // namespace tallowmere::audit
