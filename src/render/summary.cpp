#include "render/summary.h"

#include "render/json_writer.h"

namespace tallowmere::render {

namespace {

void writeCounts(JsonObjectWriter& w, std::string_view key, const std::map<std::string_view, std::int64_t>& counts) {
  w.BeginObject(key);
  for (const auto& [name, count] : counts) w.Int(name, count);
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
  std::map<std::string_view, std::int64_t> events;
  for (const audit::Section& section : report.Sections) {
    for (const audit::EventResult& result : section.Events) ++events[result.Event->Type.view()];
  }
  std::map<std::string_view, std::int64_t> findings;
  for (const audit::Finding& f : report.Findings) ++findings[f.Kind];

  JsonObjectWriter w;
  writeCounts(w, "events_per_kind", events);
  writeCounts(w, "findings_per_kind", findings);
  w.Bool("coverage_complete", report.Coverage.Complete);
  w.Int("window_seconds", window.WholeSeconds());
  w.String("release", SummaryRelease(metadata));
  return w.Finish();
}

}  // namespace tallowmere::render
