#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The order in which changes are judged and listed: time, then event
// reference as text (so sequence 10 comes before sequence 9 in one receiver).
// The references are built once, into one buffer, and stay available for the
// findings.
class EventOrder {
 public:
  struct Entry {
    const AuditEvent* event;
    std::string_view ref;
  };

  explicit EventOrder(const std::vector<AuditEvent>& events);

  const std::vector<Entry>& entries() const { return entries_; }

  EventOrder(const EventOrder&) = delete;
  EventOrder& operator=(const EventOrder&) = delete;

 private:
  std::string refs_;
  std::vector<Entry> entries_;
};

}  // namespace tallowmere::audit
