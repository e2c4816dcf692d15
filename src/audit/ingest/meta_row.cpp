#include "audit/ingest/decimal.h"
#include "audit/ingest/row_handlers.h"
#include "base/text.h"

namespace tallowmere::audit {

base::Status HandleMetaRow(const Row& row, Extract& extract) {
  const std::string_view key = row.Cell(Col::Key);
  const std::string_view value = row.Cell(Col::Value);

  if (key == "inventory_count") {
    const auto count = ParseDecimal(value);
    if (!count || *count < 0) return RowError(row, Col::Value, "invalid inventory_count");
    // An empty library is counted under the empty name.
    auto [it, added] = extract.Coverage.Inventory.try_emplace(base::ToUpper(row.Cell(Col::ObjectLibrary)), *count);
    if (!added) return RowError(row, Col::Key, "duplicate inventory_count");
    return {};
  }

  // A repeated key fails even when the first value was empty.
  auto [it, added] = extract.Metadata.try_emplace(std::string(key), value);
  if (!added) return RowError(row, Col::Key, "duplicate metadata " + std::string(key));
  return {};
}

}  // namespace tallowmere::audit
