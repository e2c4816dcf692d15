#include "render/changes_csv.h"

#include <array>
#include <string>

#include "audit/analyze/finding_texts.h"
#include "render/csv_cells.h"
#include "render/stamp.h"

namespace tallowmere::render {

namespace {

constexpr std::array<std::string_view, 15> kHeader = {
    "event_ref",   "timestamp",     "entry_type",  "object_library", "object_name",
    "object_type", "previous_library", "previous_name", "application", "profile",
    "person",      "commit_ref",    "commit_author", "commit_time",  "finding_kinds",
};

std::string kindsOf(std::uint8_t raised) {
  std::string kinds;
  for (const audit::texts::ChangeFinding& k : audit::texts::kChangeFindings) {
    if ((raised & k.Bit) == 0) continue;
    if (!kinds.empty()) kinds += ' ';
    kinds += k.Kind;
  }
  return kinds;
}

}  // namespace

const std::span<const std::string_view> kChangesCsvHeader = kHeader;

void ChangesCsv(const audit::Report& report, OutFile& to) {
  to.AppendWith([](std::string& out) { AppendCsvHeader(out, kHeader); });
  for (const audit::Section& s : report.Sections) {
    for (const audit::EventResult& er : s.Events) {
      to.AppendWith([&](std::string& out) {
        const audit::AuditEvent& e = *er.Event;
        AppendCsvCell(out, audit::eventRef(e), false);
        AppendCsvCell(out, stamp(e.Timestamp), false);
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
          AppendCsvCell(out, stamp(er.Commit->Timestamp), false);
        } else {
          out += ",,,";
        }
        AppendCsvCell(out, er.Raised == 0 ? std::string() : kindsOf(er.Raised), true);
      });
    }
  }
}

}  // namespace tallowmere::render
