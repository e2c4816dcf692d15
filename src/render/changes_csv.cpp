#include "render/changes_csv.h"

#include <array>
#include <string>

#include "audit/analyze/finding_texts.h"
#include "render/csv_cells.h"
#include "render/rows_ahead.h"
#include "render/stamp.h"

namespace tallowmere::render {

namespace {

constexpr std::array<std::string_view, 15> kHeader = {
    "event_ref",   "timestamp",     "entry_type",  "object_library", "object_name",
    "object_type", "previous_library", "previous_name", "application", "profile",
    "person",      "commit_ref",    "commit_author", "commit_time",  "finding_kinds",
};

void appendKindsOf(std::string& kinds, std::uint8_t raised) {
  const std::size_t begin = kinds.size();
  for (const audit::texts::ChangeFinding& k : audit::texts::kChangeFindings) {
    if ((raised & k.Bit) == 0) continue;
    if (kinds.size() != begin) kinds += ' ';
    kinds += k.Kind;
  }
}

}  // namespace

const std::span<const std::string_view> kChangesCsvHeader = kHeader;

void ChangesCsv(const audit::Report& report, OutFile& to) {
  to.AppendWith([](std::string& out) { AppendCsvHeader(out, kHeader); });
  std::string cell;  // a cell made of parts, reused from row to row
  for (const audit::Section& s : report.Sections) {
    for (std::size_t i = 0; i < s.Events.size(); ++i) {
      PrefetchChangesAhead(s.Events, i);
      const audit::EventResult& er = s.Events[i];
      to.AppendWith([&](std::string& out) {
        const audit::AuditEvent& e = *er.Event;
        cell.clear();
        audit::appendEventRef(cell, e);
        AppendCsvCell(out, cell, false);
        cell.clear();
        AppendStamp(cell, e.Timestamp);
        AppendCsvCell(out, cell, false);
        AppendCsvCell(out, e.Type, false);
        AppendCsvCell(out, e.Object.Library, false);
        AppendCsvCell(out, e.Object.Name, false);
        AppendCsvCell(out, e.Object.Type, false);
        AppendCsvCell(out, e.PreviousObject.Library, false);
        AppendCsvCell(out, e.PreviousObject.Name, false);
        AppendCsvCell(out, s.Name, false);
        AppendCsvCell(out, e.Profile, false);
        AppendCsvCell(out, er.Person, false);
        if (er.Commit != nullptr) {
          AppendCsvCell(out, er.Commit->Hash, false);
          AppendCsvCell(out, er.Commit->AuthorEmail, false);
          cell.clear();
          AppendStamp(cell, er.Commit->Timestamp);
          AppendCsvCell(out, cell, false);
        } else {
          out += ",,,";
        }
        cell.clear();
        appendKindsOf(cell, er.Raised);
        AppendCsvCell(out, cell, true);
      });
    }
  }
}

}  // namespace tallowmere::render
