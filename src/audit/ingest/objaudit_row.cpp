#include "audit/ingest/row_handlers.h"

namespace tallowmere::audit {

base::Status HandleObjauditRow(const Row& row, base::CompactStringPool& pool, Extract& extract) {
  Object object{pool.GetUpper(row.Cell(Col::ObjectLibrary)), pool.GetUpper(row.Cell(Col::ObjectName)),
                pool.GetUpper(row.Cell(Col::ObjectType))};
  // Whichever part is missing, the object's name is the column blamed.
  if (object.Library.empty() || object.Name.empty() || object.Type.empty()) {
    return RowError(row, Col::ObjectName, "object identity required");
  }
  // Repeated objects are kept: judging them belongs to the coverage assessment.
  extract.Coverage.Objects.push_back(ObjectAudit{std::move(object), std::string(row.Cell(Col::Value))});
  return {};
}

}  // namespace tallowmere::audit
