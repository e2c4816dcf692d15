#include "render/findings_csv.h"

#include <array>

#include "render/csv_cells.h"
#include "render/rows_ahead.h"
#include "render/stamp.h"

namespace tallowmere::render {

namespace {

constexpr std::array<std::string_view, 11> kHeader = {
    "kind",        "severity", "event_ref", "timestamp", "object_library", "object_name",
    "object_type", "profile",  "person",    "commit_ref", "detail",
};

}  // namespace

void FindingsCsv(const std::vector<audit::Finding>& findings, OutFile& to) {
  to.AppendWith([](std::string& out) { AppendCsvHeader(out, kHeader); });
  std::string cell;  // a cell made of parts, reused from row to row
  for (std::size_t i = 0; i < findings.size(); ++i) {
    PrefetchFindingsAhead(findings, i);
    const audit::Finding& f = findings[i];
    to.AppendWith([&](std::string& out) {
      const audit::Object& object = audit::findingObject(f);
      AppendCsvCell(out, f.Kind, false);
      AppendCsvCell(out, audit::severityText(f.Severity), false);
      cell.clear();
      audit::appendFindingEventRef(cell, f);
      AppendCsvCell(out, cell, false);
      cell.clear();
      AppendStamp(cell, audit::findingTime(f));
      AppendCsvCell(out, cell, false);
      AppendCsvCell(out, object.Library, false);
      AppendCsvCell(out, object.Name, false);
      AppendCsvCell(out, object.Type, false);
      AppendCsvCell(out, audit::findingProfile(f), false);
      AppendCsvCell(out, audit::findingPerson(f), false);
      AppendCsvCell(out, audit::findingCommitRef(f), false);
      AppendCsvCell(out, audit::findingDetail(f), true);
    });
  }
}

}  // namespace tallowmere::render
