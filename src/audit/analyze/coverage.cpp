/*
 * Judges the coverage evidence and records the shortfalls in the report. assessCoverage clears the
 * assessment fields, then runs the checks in sequence over one CoverageRecorder. The recorder
 * fills both the coverage lists and the findings, so Complete can be read off the lists at the
 * end.
 */
#include "audit/analyze/coverage.h"

#include <utility>

#include "audit/analyze/finding_texts.h"

namespace tallowmere::audit {

void CoverageRecorder::problem(std::string text) {
  // Passes a copy of text, because the next line moves it away.
  raise(texts::kCoverageGap, CoverageDetail{text, {}});
  report_.Coverage.Missing.push_back(std::move(text));
}

void CoverageRecorder::unauditedObject(const Object& object, const std::string& value) {
  report_.Coverage.UnauditedObjects.push_back(object);
  raise(texts::kUnauditedObject,
        CoverageDetail{"Object auditing is " + value + " (unavailable, *USRPRF or *NONE is not full change auditing)",
                       object});
}

void CoverageRecorder::raise(std::string_view kind, CoverageDetail detail) {
  // Stored first, as the finding keeps a pointer to this element.
  report_.CoverageDetails.push_back(std::move(detail));
  report_.Findings.push_back(Finding{kind, Severity::High, 0, nullptr, &report_.CoverageDetails.back()});
}

void assessCoverage(const Config& config, Report& report) {
  Coverage& coverage = report.Coverage;
  // Whatever an earlier stage left in the assessment fields is not evidence.
  coverage.Gaps.clear();
  coverage.UnauditedObjects.clear();
  coverage.Levels.clear();
  coverage.Missing.clear();

  CoverageRecorder out(report);
  orderReceivers(coverage.Receivers);
  checkObservationTime(coverage, out);
  findReceiverGaps(coverage, out);
  checkAuditControl(coverage, out);
  checkAuditLevels(coverage, out);
  checkObjectAuditing(config, coverage, out);
  // Levels is not tested here: an unset level such as *SAVRST already added a line to Missing.
  coverage.Complete = coverage.Missing.empty() && coverage.UnauditedObjects.empty();
}

}  // namespace tallowmere::audit
