#include "audit/ingest/row_handlers.h"
#include "base/text.h"

namespace tallowmere::audit {

base::Status HandleSysvalRow(const Row& row, Extract& extract) {
  // An empty name is stored like any other.
  std::string name = base::ToUpper(row.Cell(Col::Key));
  auto [it, added] = extract.Coverage.Sysvals.try_emplace(std::move(name));
  if (!added) return RowError(row, Col::Key, "duplicate system value");
  it->second = row.Cell(Col::Value);
  return {};
}

}  // namespace tallowmere::audit
