#pragma once

#include <vector>

#include "audit/analyze/attribution.h"
#include "audit/analyze/lookup_tables.h"
#include "audit/records.h"

namespace tallowmere::audit {

// Judges the evidence and attributes every production change, in two steps
// so that what needs no history can be done while the history is read:
// construction judges the coverage and files every change with its person;
// Finish adds the history and the findings and hands the report over. Cannot
// fail: every shortfall is a result inside the report. The extract and the
// configuration must outlive the object; the report refers into the
// extract's events and the commits, which must outlive it.
class Analysis {
 public:
  Analysis(const Extract& extract, bool gitFlag, const Config& config);
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  // Once only; `commits` is read only when Git history is in use.
  Report Finish(const std::vector<Commit>& commits);

 private:
  const Config& config_;
  Report report_;
  const LookupTables tables_;
  EventAttribution attribution_;
};

}  // namespace tallowmere::audit
