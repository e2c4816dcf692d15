/*
 * Turns one event row of an extract into an AuditEvent at the end of extract.Events, or into an
 * error naming the line and column. The checks come first, in a fixed order, so a row with several
 * faults reports the one checked first and leaves no half-filled event. With two-part parsing the
 * later part passes no EventRefSet; the join then takes its references in file order through
 * CheckEventRef, which gives the same message.
 */
#include <algorithm>
#include <array>
#include <cstdint>

#include "audit/ingest/parse_time.h"
#include "audit/ingest/row_handlers.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

bool knownType(std::string_view t) { return t == "CO" || t == "DO" || t == "ZC" || t == "OR" || t == "OM"; }

// Sequences stay text, so 21 digits cannot overflow, and "7" and "007" are different sequences.
// The empty test is needed because all_of holds for an empty range.
bool sequenceDigits(std::string_view s) {
  return !s.empty() && s.size() <= 21 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// index is the event's place in extract.Events: the row handler passes the size before appending,
// the join the place of an event already moved in. line counts from the start of the whole file.
base::Status CheckEventRef(EventRefSet& refs, const EventRefSet::Ref& ref, std::size_t index, std::int64_t line) {
  if (refs.Insert(ref, index)) return {};
  std::string text;
  text.append(ref.library).append("/").append(ref.name).append("/").append(ref.sequence);
  return RowError(line, ColumnName(Col::SequenceNumber), "duplicate event reference " + text);
}

base::Status HandleEventRow(const Row& row, const cctz::time_zone& zone, EventRefSet* refs,
                            base::CompactStringPool& pool, Extract& extract) {
  // The names that vary most are fetched from the pool while the row is
  // checked; they are nearly always upper case already.
  const std::string_view objectName = row.Cell(Col::ObjectName);
  const std::string_view previousName = row.Cell(Col::PreviousName);
  pool.Prefetch(objectName);
  pool.Prefetch(previousName);

  auto timestamp = parseTime(row.Cell(Col::EntryTimestamp), zone);
  if (!timestamp) return RowError(row, Col::EntryTimestamp, timestamp.error());

  std::string type;
  // Folded before the check, so "om" is accepted and the comparison with "OM" below still holds.
  base::ToUpperInto(type, row.Cell(Col::EntryType));
  if (!knownType(type)) return RowError(row, Col::EntryType, "unknown journal type");

  const std::string_view previousLibrary = row.Cell(Col::PreviousLibrary);
  if (type == "OM") {
    constexpr std::string_view kReExport = "required for OM events; re-export with the current extraction script";
    if (previousLibrary.empty()) return RowError(row, Col::PreviousLibrary, kReExport);
    if (previousName.empty()) return RowError(row, Col::PreviousName, kReExport);
  }

  const std::string_view sequence = row.Cell(Col::SequenceNumber);
  if (!sequenceDigits(sequence)) return RowError(row, Col::SequenceNumber, "expected up to 21 decimal digits");

  // The order decides which empty cell is blamed; the receiver cells must be filled because Ref
  // requires it.
  for (Col c : {Col::ObjectLibrary, Col::ObjectName, Col::ObjectType, Col::ReceiverLibrary, Col::ReceiverName}) {
    if (row.Cell(c).empty()) return RowError(row, c, "required for an event");
  }

  // The event is appended below; a failure before then abandons the extract.
  const EventRefSet::Ref ref{row.Cell(Col::ReceiverLibrary), row.Cell(Col::ReceiverName), sequence};
  // Precedes the job check, so a row failing both reports the duplicate.
  if (refs != nullptr) {
    if (auto taken = CheckEventRef(*refs, ref, extract.Events.size(), row.line); !taken) return taken;
  }

  std::string_view jobNumber, jobUser = row.Cell(Col::JobUser), jobName;
  if (const std::string_view qualified = row.Cell(Col::QualifiedJobName); !qualified.empty()) {
    const std::size_t first = qualified.find('/');
    const std::size_t second = first == std::string_view::npos ? first : qualified.find('/', first + 1);
    // Exactly two solidi are accepted: "123456/QUSER/JOB" has them at 6 and 12, giving substr(0,
    // 6), substr(7, 5) and the rest from 13. The user part replaces the JobUser cell.
    if (second == std::string_view::npos || qualified.find('/', second + 1) != std::string_view::npos) {
      return RowError(row, Col::QualifiedJobName, "expected number/user/name");
    }
    jobNumber = qualified.substr(0, first);
    jobUser = qualified.substr(first + 1, second - first - 1);
    jobName = qualified.substr(second + 1);
    pool.Prefetch(jobName);
  }

  // Names are pooled, so that the events naming one object, job or receiver
  // share its text. Sequence numbers are unique per receiver and remote
  // addresses nearly so per connection: looking them up would only grow the
  // pool, so they are carved from its slabs instead.
  AuditEvent& e = extract.Events.emplace_back();
  e.Type = base::CompactString(type);
  e.Timestamp = *timestamp;
  e.Sequence = pool.Unique(sequence);
  e.Profile = pool.GetUpper(row.Cell(Col::UserName));
  e.Job.Number = pool.Get(jobNumber);
  e.Job.User = pool.Get(jobUser);
  e.Job.Name = pool.Get(jobName);
  e.Program.Library = pool.Get(row.Cell(Col::ProgramLibrary));
  e.Program.Name = pool.Get(row.Cell(Col::ProgramName));
  e.RemoteAddress = pool.Unique(row.Cell(Col::RemoteAddress));
  e.System = pool.Get(row.Cell(Col::SystemName));
  e.Object.Library = pool.GetUpper(row.Cell(Col::ObjectLibrary));
  e.Object.Name = pool.GetUpper(objectName);
  e.Object.Type = pool.GetUpper(row.Cell(Col::ObjectType));
  e.PreviousObject.Library = pool.GetUpper(previousLibrary);
  e.PreviousObject.Name = pool.GetUpper(previousName);
  // Set for every event type, so a filled type does not show that there is a previous object.
  e.PreviousObject.Type = e.Object.Type;
  // Kept in the cell's own case: the join rebuilds the reference from these fields, and references
  // are compared as text.
  e.ReceiverLibrary = pool.Get(ref.library);
  e.ReceiverName = pool.Get(ref.name);
  return {};
}

}  // namespace tallowmere::audit
