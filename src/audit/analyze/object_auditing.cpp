#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "audit/analyze/coverage.h"
#include "audit/analyze/text_table.h"

namespace tallowmere::audit {

namespace {

struct ObjectHash {
  std::size_t operator()(const Object& o) const { return hashText(o.Library, o.Name, o.Type); }
};

bool isFullChangeAuditing(const std::string& value) { return value == "*CHANGE" || value == "*ALL"; }

}  // namespace

void checkObjectAuditing(const Config& config, const Coverage& coverage, CoverageRecorder& out) {
  // Views into the configuration and the coverage, which outlive the check.
  std::unordered_set<std::string_view> production;
  for (const Application& app : config.Applications) production.insert(app.Libraries.begin(), app.Libraries.end());

  std::unordered_set<Object, ObjectHash> seen;
  std::unordered_map<std::string_view, std::int64_t> counted;
  for (const ObjectAudit& row : coverage.Objects) {
    if (!production.contains(row.Object.Library)) continue;
    if (!seen.insert(row.Object).second) {
      // Only the first row of an object is judged; a repeat means the
      // inventory cannot be trusted as it stands.
      out.problem("Duplicate object inventory entry: " + row.Object.Library + "/" + row.Object.Name);
      continue;
    }
    ++counted[row.Object.Library];
    if (!isFullChangeAuditing(row.Value)) out.unauditedObject(row.Object, row.Value);
  }

  for (const std::string& library : config.ProductionLibraries) {
    const auto reported = coverage.Inventory.find(library);
    const auto found = counted.find(library);
    const std::int64_t rows = found == counted.end() ? 0 : found->second;
    if (reported == coverage.Inventory.end() || reported->second != rows) {
      out.problem("Missing or inconsistent object inventory for " + library);
    }
  }
}

}  // namespace tallowmere::audit
