#include "render/findings_csv.h"

#include <array>

#include "render/csv_cells.h"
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
  for (const audit::Finding& f : findings) to.AppendWith([&](std::string& out) {
    AppendCsvCell(out, f.Kind, false);
    AppendCsvCell(out, f.Severity, false);
    AppendCsvCell(out, f.EventRef, false);
    AppendCsvCell(out, f.Timestamp.IsZero() ? std::string() : stamp(f.Timestamp), false);
    AppendCsvCell(out, f.Object.Library, false);
    AppendCsvCell(out, f.Object.Name, false);
    AppendCsvCell(out, f.Object.Type, false);
    AppendCsvCell(out, f.Profile, false);
    AppendCsvCell(out, f.Person, false);
    AppendCsvCell(out, f.CommitRef, false);
    AppendCsvCell(out, f.Detail, true);
  });
}

}  // namespace tallowmere::render
