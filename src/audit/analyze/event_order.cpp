#include "audit/analyze/event_order.h"

#include <algorithm>

#include "audit/analyze/nearly_sorted.h"

namespace tallowmere::audit {

namespace {

// Compact sort keys: the events themselves are large, and sorting them (or
// chasing pointers to them) would dominate on big extracts.
struct Key {
  std::int64_t seconds;
  std::int32_t nanos;
  std::uint32_t index;
  std::string_view ref;
};

}  // namespace

EventOrder::EventOrder(const std::vector<AuditEvent>& events) {
  std::size_t total = 0;
  for (const AuditEvent& e : events) total += e.ReceiverLibrary.size() + e.ReceiverName.size() + e.Sequence.size() + 2;
  refs_.reserve(total);
  std::vector<std::size_t> starts;
  starts.reserve(events.size());
  for (const AuditEvent& e : events) {
    starts.push_back(refs_.size());
    // Same text as eventRef, written straight into the shared buffer.
    refs_ += e.ReceiverLibrary;
    refs_ += '/';
    refs_ += e.ReceiverName;
    refs_ += '/';
    refs_ += e.Sequence;
  }

  std::vector<Key> keys;
  keys.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::size_t end = i + 1 < events.size() ? starts[i + 1] : refs_.size();
    keys.push_back({events[i].Timestamp.unixSeconds(), events[i].Timestamp.nanos(), static_cast<std::uint32_t>(i),
                    std::string_view(refs_).substr(starts[i], end - starts[i])});
  }
  // File order settles what time and reference cannot (a repeated reference,
  // which a valid extract never holds), so the order is total.
  sortNearlySorted(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.seconds != b.seconds) return a.seconds < b.seconds;
    if (a.nanos != b.nanos) return a.nanos < b.nanos;
    if (const int c = a.ref.compare(b.ref); c != 0) return c < 0;
    return a.index < b.index;
  });

  entries_.reserve(keys.size());
  for (const Key& k : keys) entries_.push_back({&events[k.index], k.ref});
}

}  // namespace tallowmere::audit
