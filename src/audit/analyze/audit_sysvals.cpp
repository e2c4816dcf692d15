#include <algorithm>
#include <string_view>

#include "audit/analyze/coverage.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

std::string sysval(const Coverage& coverage, const char* name) {
  const auto it = coverage.Sysvals.find(name);
  return it == coverage.Sysvals.end() ? std::string() : it->second;
}

bool hasWord(const std::vector<std::string_view>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

void checkAuditControl(const Coverage& coverage, CoverageRecorder& out) {
  const std::string value = sysval(coverage, "QAUDCTL");
  const auto words = base::SplitFields(value);
  for (const char* required : {"*AUDLVL", "*OBJAUD"}) {
    if (!hasWord(words, required)) out.problem(std::string("QAUDCTL missing or unavailable: ") + required);
  }
}

void checkAuditLevels(Coverage& coverage, CoverageRecorder& out) {
  std::string levels = sysval(coverage, "QAUDLVL");
  // *AUDLVL2 hands the rest of the levels over to the second system value.
  if (hasWord(base::SplitFields(levels), "*AUDLVL2")) {
    levels.push_back(' ');
    levels.append(sysval(coverage, "QAUDLVL2"));
  }
  const auto words = base::SplitFields(levels);
  // The page shows these as they are read here, so that its marks and the
  // coverage findings always agree.
  for (const std::string_view required : {"*CREATE", "*DELETE", "*OBJMGT", "*SAVRST"}) {
    coverage.Levels.push_back({required, hasWord(words, required)});
    if (!coverage.Levels.back().Set) out.problem("QAUDLVL missing or unavailable: " + std::string(required));
  }
}

}  // namespace tallowmere::audit
