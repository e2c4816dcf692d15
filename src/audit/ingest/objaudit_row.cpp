#include "audit/ingest/row_handlers.h"
#include "base/text.h"

namespace tallowmere::audit {

base::Status HandleObjauditRow(const Row& row, Extract& extract) {
  Object object{base::ToUpper(row.Cell(Col::ObjectLibrary)), base::ToUpper(row.Cell(Col::ObjectName)),
                base::ToUpper(row.Cell(Col::ObjectType))};
  // Whichever part is missing, the object's name is the column blamed.
  if (object.Library.empty() || object.Name.empty() || object.Type.empty()) {
    return RowError(row, Col::ObjectName, "object identity required");
  }
  // Repeated objects are kept: judging them belongs to the coverage assessment.
  extract.Coverage.Objects.push_back(ObjectAudit{std::move(object), std::string(row.Cell(Col::Value))});
  return {};
}

}  // namespace tallowmere::audit
