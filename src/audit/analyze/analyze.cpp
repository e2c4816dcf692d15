#include "audit/analyze/analyze.h"

namespace tallowmere::audit {
// Placeholder until the analysis lands.
Report Analyze(const Extract& extract, const std::vector<Commit>&, bool gitFlag, const Config&) {
  Report r;
  r.Coverage = extract.Coverage;
  r.GitEnabled = gitFlag;
  return r;
}
}  // namespace tallowmere::audit
