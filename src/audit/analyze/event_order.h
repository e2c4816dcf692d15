#pragma once

#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The order in which changes are judged and listed: time, then event
// reference as text (so sequence 10 comes before sequence 9 in one receiver).
// The references are built once, into one buffer that lives only while the
// events are sorted.
class EventOrder {
 public:
  struct Entry {
    const AuditEvent* event;
  };

  explicit EventOrder(const std::vector<AuditEvent>& events);

  const std::vector<Entry>& entries() const { return entries_; }

  EventOrder(const EventOrder&) = delete;
  EventOrder& operator=(const EventOrder&) = delete;

 private:
  std::vector<Entry> entries_;
};

}  // namespace tallowmere::audit
