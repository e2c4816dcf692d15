/*
 * Decides, once the rows are read, whether an extract is complete: its metadata must be present
 * and readable, and its events must match the stated count and window. The first failure returns,
 * so Coverage may already be partly filled when an error comes back.
 */
#include "audit/ingest/end_checks.h"

#include <array>
#include <string_view>

#include "audit/ingest/decimal.h"
#include "audit/ingest/parse_time.h"

namespace tallowmere::audit {

namespace {

constexpr std::array<std::string_view, 8> kRequiredKeys = {
    "script_version", "window_start", "window_end", "observed_at",
    "system_name",    "release",      "ptf_level",  "event_count",
};

}  // namespace

base::Status CheckExtractEnd(const cctz::time_zone& zone, Extract& extract) {
  const auto& meta = extract.Metadata;
  // Later meta.at calls rely on this loop: with a key absent they would throw instead of returning
  // an error.
  for (std::string_view key : kRequiredKeys) {
    const auto it = meta.find(std::string(key));
    if (it == meta.end() || it->second.empty()) {
      return base::Fail("line 1: column key: missing metadata " + std::string(key) + "; incomplete export");
    }
  }
  if (meta.at("script_version") != "1") return base::Fail("line 1: column value: unsupported script_version");

  auto start = parseTime(meta.at("window_start"), zone);
  if (!start) return base::Fail("line 1: column value: window_start: " + start.error());
  auto end = parseTime(meta.at("window_end"), zone);
  // An unreadable end and one not after the start share this message; equal times fail too.
  if (!end || !(*start < *end)) return base::Fail("line 1: column value: invalid window_end");
  extract.Coverage.Window = Interval{*start, *end};

  auto observed = parseTime(meta.at("observed_at"), zone);
  if (!observed) return base::Fail("line 1: column value: observed_at: " + observed.error());
  extract.Coverage.ObservedAt = *observed;

  const auto count = ParseDecimal(meta.at("event_count"));
  // The sign is tested before the cast, since -1 would turn into a huge unsigned number.
  if (!count || *count < 0 || static_cast<std::uint64_t>(*count) != extract.Events.size()) {
    return base::Fail("line 1: column value: event_count mismatch; incomplete export");
  }

  // Events outside the window are never dropped: one fails the whole extract.
  for (const AuditEvent& e : extract.Events) {
    // The window is half-open: an event exactly at the start passes, one exactly at the end fails.
    if (e.Timestamp < *start || !(e.Timestamp < *end)) {
      return base::Fail("line 1: column entry_timestamp: event " + e.Sequence + " outside window");
    }
  }
  return {};
}

}  // namespace tallowmere::audit
