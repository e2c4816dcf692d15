#include "audit/analyze/event_order.h"

#include "audit/analyze/nearly_sorted.h"

namespace tallowmere::audit {

namespace {

// Compact sort keys: the events themselves are large, and sorting them (or
// chasing pointers to them) would dominate on big extracts.
struct Key {
  std::int64_t seconds;
  std::int32_t nanos;
  std::uint32_t index;
  std::uint32_t size;   // of the reference in the buffer
  std::size_t start;
};

}  // namespace

std::vector<const AuditEvent*> eventOrder(const std::vector<AuditEvent>& events) {
  // One pass over the events, which are large and read from memory. The keys
  // hold offsets into the buffer, which may still move while it grows.
  std::string refs;
  refs.reserve(events.size() * 32);
  std::vector<Key> keys;
  keys.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const AuditEvent& e = events[i];
    const std::size_t start = refs.size();
    appendEventRef(refs, e);
    keys.push_back({e.Timestamp.unixSeconds(), e.Timestamp.nanos(), static_cast<std::uint32_t>(i),
                    static_cast<std::uint32_t>(refs.size() - start), start});
  }
  const std::string_view all(refs);
  const auto refOf = [&](const Key& k) { return all.substr(k.start, k.size); };

  // File order settles what time and reference cannot (a repeated reference,
  // which a valid extract never holds), so the order is total.
  sortNearlySorted(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.seconds != b.seconds) return a.seconds < b.seconds;
    if (a.nanos != b.nanos) return a.nanos < b.nanos;
    if (const int c = refOf(a).compare(refOf(b)); c != 0) return c < 0;
    return a.index < b.index;
  });

  std::vector<const AuditEvent*> order;
  order.reserve(keys.size());
  for (const Key& k : keys) order.push_back(&events[k.index]);
  return order;
}

}  // namespace tallowmere::audit
