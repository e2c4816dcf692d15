/*
 * Turns one receiver row into a Receiver in the extract's coverage, checking attach time, detach
 * time and identity in that order; a failed check returns before the extract is touched.
 */
#include "audit/ingest/parse_time.h"
#include "audit/ingest/row_handlers.h"

namespace tallowmere::audit {

base::Status HandleReceiverRow(const Row& row, const cctz::time_zone& zone, Extract& extract) {
  auto attach = parseTime(row.Cell(Col::AttachTs), zone);
  if (!attach) return RowError(row, Col::AttachTs, attach.error());

  // An empty cell means the receiver was exported without a detach time.
  base::Instant detach;
  if (const std::string_view text = row.Cell(Col::DetachTs); !text.empty()) {
    auto parsed = parseTime(text, zone);
    // Equal times are refused too: attached and detached both at 10:00:00 is an error.
    if (!parsed || !(*attach < *parsed)) return RowError(row, Col::DetachTs, "invalid or not after attach_ts");
    detach = *parsed;
  }

  const std::string_view library = row.Cell(Col::ReceiverLibrary);
  const std::string_view name = row.Cell(Col::ReceiverName);
  if (library.empty() || name.empty()) return RowError(row, Col::ReceiverName, "receiver identity required");

  // The status text is stored as it stands, even when empty.
  extract.Coverage.Receivers.push_back(
      Receiver{std::string(library), std::string(name), std::string(row.Cell(Col::Value)), *attach, detach});
  return {};
}

}  // namespace tallowmere::audit
