#include "audit/analyze/coverage.h"

#include <utility>

#include "audit/analyze/finding_texts.h"

namespace tallowmere::audit {

void CoverageRecorder::problem(std::string text) {
  Finding f;
  f.Kind = texts::kCoverageGap;
  f.Severity = Severity::High;
  f.Detail = text;
  findings_.push_back(std::move(f));
  coverage_.Missing.push_back(std::move(text));
}

void CoverageRecorder::unauditedObject(const Object& object, const std::string& value) {
  coverage_.UnauditedObjects.push_back(object);
  Finding f;
  f.Kind = texts::kUnauditedObject;
  f.Severity = Severity::High;
  f.Object = object;
  f.Detail = "Object auditing is " + value + " (unavailable, *USRPRF or *NONE is not full change auditing)";
  findings_.push_back(std::move(f));
}

void assessCoverage(const Config& config, Coverage& coverage, std::vector<Finding>& findings) {
  // Whatever an earlier stage left in the assessment fields is not evidence.
  coverage.Gaps.clear();
  coverage.UnauditedObjects.clear();
  coverage.Levels.clear();
  coverage.Missing.clear();

  CoverageRecorder out(coverage, findings);
  orderReceivers(coverage.Receivers);
  checkObservationTime(coverage, out);
  findReceiverGaps(coverage, out);
  checkAuditControl(coverage, out);
  checkAuditLevels(coverage, out);
  checkObjectAuditing(config, coverage, out);
  coverage.Complete = coverage.Missing.empty() && coverage.UnauditedObjects.empty();
}

}  // namespace tallowmere::audit
