#include "render/summary.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "render/json_writer.h"
#include "render/rows_ahead.h"

namespace tallowmere::render {

namespace {

// Counts by name, for the few names there are to count a million times: the
// journal types the extract accepts and the finding kinds. A short list in
// the order of first sight, sorted by name once.
class NameCounts {
 public:
  void Add(std::string_view name) {
    auto it = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == name; });
    if (it == counts_.end()) it = counts_.insert(it, {name, 0});
    ++it->second;
  }
  std::map<std::string_view, std::int64_t> ByName() const { return {counts_.begin(), counts_.end()}; }

 private:
  std::vector<std::pair<std::string_view, std::int64_t>> counts_;
};

void writeCounts(JsonObjectWriter& w, std::string_view key, const NameCounts& counts) {
  w.BeginObject(key);
  for (const auto& [name, count] : counts.ByName()) w.Int(name, count);
  w.EndObject();
}

}  // namespace

std::string SummaryRelease(const std::map<std::string, std::string>& metadata) {
  const auto it = metadata.find("release");
  if (it != metadata.end() && (it->second == "7.4" || it->second == "7.5" || it->second == "7.6")) return it->second;
  return "unknown";
}

std::string SummaryJson(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                        const ReportWindow& window) {
  // Only the events listed in the sections are counted, so the counts add up
  // to the report's number of recorded production changes.
  // The names are the report's own texts, which outlive the counts.
  NameCounts events;
  for (const audit::Section& section : report.Sections) {
    const std::span<const audit::EventResult> results = section.Events;
    for (std::size_t i = 0; i < results.size(); ++i) {
      PrefetchChangesAhead(results, i);
      events.Add(results[i].Event->Type.view());
    }
  }
  NameCounts findings;
  for (const audit::Finding& f : report.Findings) findings.Add(f.Kind);

  JsonObjectWriter w;
  writeCounts(w, "events_per_kind", events);
  writeCounts(w, "findings_per_kind", findings);
  w.Bool("coverage_complete", report.Coverage.Complete);
  w.Int("window_seconds", window.WholeSeconds());
  w.String("release", SummaryRelease(metadata));
  return w.Finish();
}

}  // namespace tallowmere::render
