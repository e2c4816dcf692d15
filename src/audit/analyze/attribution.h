#pragma once

#include <cstdint>
#include <vector>

#include "audit/analyze/commit_index.h"
#include "audit/analyze/lookup_tables.h"
#include "audit/records.h"

namespace tallowmere::audit {

// Attributes every change on a production library, in event order, in two
// steps, so that what needs no history is done before the history is in.
// Construction files each change's result, with its person, in the section
// of its application and counts it; Finish adds each change's last prior
// commit and appends the findings of every change. The events, the tables
// and the report must outlive the object, and the report is left to it
// until Finish returns.
class EventAttribution {
 public:
  EventAttribution(const std::vector<AuditEvent>& events, const LookupTables& tables, Report& report);
  EventAttribution(const EventAttribution&) = delete;
  EventAttribution& operator=(const EventAttribution&) = delete;

  // `commits` is null when Git history is not in use. Once only.
  void Finish(const CommitIndex* commits);

  // What one change was attributed to, worked out before anything is copied
  // so that the findings can be counted and their list allocated once.
  struct Change {
    std::uint32_t app = kOutside;
    std::uint32_t index = 0;  // in its section
    const Person* person = nullptr;
    bool service = false;
    std::uint8_t raised = 0;  // RaisedFinding bits
  };
  static constexpr std::uint32_t kOutside = static_cast<std::uint32_t>(-1);

 private:
  const LookupTables& tables_;
  Report& report_;
  const std::vector<const AuditEvent*> order_;  // the events in eventOrder
  std::vector<Change> changes_;                  // by position in order_
};

}  // namespace tallowmere::audit
