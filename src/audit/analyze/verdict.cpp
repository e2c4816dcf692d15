#include "audit/analyze/verdict.h"

#include <fmt/format.h>

namespace tallowmere::audit {

// The dash is U+2014 EM DASH, spelled as its UTF-8 bytes so that the source
// encoding cannot alter it.
std::string verdictFor(const Coverage& coverage, std::size_t findingCount) {
  if (!coverage.Complete) {
    return "Incomplete coverage \xE2\x80\x94 not assessable; recorded changes are not a complete audit";
  }
  if (findingCount == 0) return "Coverage checks complete \xE2\x80\x94 no findings in the recorded evidence";
  // "findings" stays plural for every count, one included.
  return fmt::format("Coverage checks complete \xE2\x80\x94 {} findings need explanation", findingCount);
}

}  // namespace tallowmere::audit
