#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// Judges whether the extract's evidence can cover its window. The report's
// coverage arrives as a copy of the extract's and leaves with its receivers
// ordered and Gaps, UnauditedObjects, Levels, Missing and Complete filled;
// every problem is also appended to the report's findings, its detail to
// CoverageDetails.
void assessCoverage(const Config& config, Report& report);

// The steps of the assessment, in the order they run; each appends what it
// finds through the recorder.
class CoverageRecorder {
 public:
  explicit CoverageRecorder(Report& report) : report_(report) {}

  // A shortfall: one line of Missing and one high coverage finding with the
  // same text.
  void problem(std::string text);
  void unauditedObject(const Object& object, const std::string& value);

 private:
  // Always high: the attribution lays the change findings out after the
  // coverage's on that ground.
  void raise(std::string_view kind, CoverageDetail detail);

  Report& report_;
};

void orderReceivers(std::vector<Receiver>& receivers);
void checkObservationTime(const Coverage& coverage, CoverageRecorder& out);
void findReceiverGaps(Coverage& coverage, CoverageRecorder& out);
void checkAuditControl(const Coverage& coverage, CoverageRecorder& out);
void checkAuditLevels(Coverage& coverage, CoverageRecorder& out);
void checkObjectAuditing(const Config& config, const Coverage& coverage, CoverageRecorder& out);

}  // namespace tallowmere::audit
