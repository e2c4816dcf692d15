#include "audit/analyze/analyze.h"

#include <optional>

#include "audit/analyze/attribution.h"
#include "audit/analyze/commit_index.h"
#include "audit/analyze/coverage.h"
#include "audit/analyze/finding_order.h"
#include "audit/analyze/lookup_tables.h"
#include "audit/analyze/source_map.h"
#include "audit/analyze/verdict.h"

namespace tallowmere::audit {

Report Analyze(const Extract& extract, const std::vector<Commit>& commits, bool gitFlag, const Config& config) {
  Report report;
  report.Coverage = extract.Coverage;
  report.GitEnabled = gitFlag;
  report.Sections.reserve(config.Applications.size());
  for (const Application& app : config.Applications) report.Sections.push_back(Section{app.Name, {}});

  // The coverage findings come first and are raised before any change is
  // looked at.
  assessCoverage(config, report.Coverage, report.Findings);

  const LookupTables tables(config);
  std::optional<CommitIndex> index;
  if (gitFlag) index.emplace(commits, compileSourcePatterns(config.SourceMapping));

  attributeEvents(extract.Events, tables, index ? &*index : nullptr, report);
  orderFindings(report.Findings);
  report.Verdict = verdictFor(report.Coverage, report.Findings.size());
  return report;
}

}  // namespace tallowmere::audit
