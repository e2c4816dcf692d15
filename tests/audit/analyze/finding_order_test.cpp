#include <gtest/gtest.h>

#include <algorithm>

#include "audit/analyze/finding_order.h"
#include "fixture.h"

namespace tallowmere::audit {
namespace {

using testing::Paris;

Finding F(const std::string& severity, const Instant& at, const std::string& ref, const std::string& kind,
          const std::string& detail = "", const std::string& lib = "", const std::string& name = "") {
  Finding f;
  f.Severity = severity;
  f.Timestamp = at;
  f.EventRef = ref;
  f.Kind = kind;
  f.Detail = detail;
  f.Object = {lib, name, "*PGM"};
  return f;
}

std::vector<std::string> Tags(const std::vector<Finding>& findings) {
  std::vector<std::string> tags;
  for (const Finding& f : findings) tags.push_back(f.Profile.str());
  return tags;
}

TEST(FindingOrder, AppliesTheFiveTestsInTurn) {
  const Instant t1 = Paris(2025, 3, 1, 9, 0, 0);
  const Instant t2 = Paris(2025, 3, 1, 10, 0, 0);
  std::vector<Finding> findings = {
      F("medium", t1, "Q/R/1", "unknown_profile"),                       // older medium
      F("high", t2, "Q/R/1", "out_of_band_restore"),                      // high beats time
      F("high", t2, "", "developer_changed_production"),                  // empty reference first
      F("high", Instant(), "", "unaudited_object", "a"),                  // unset time first
      F("high", Instant(), "", "coverage_gap", "z"),                       // kind before detail
      F("high", t1.In(cctz::utc_time_zone()), "Q/R/10", "out_of_band_restore"),  // same instant as t1
      F("high", t1, "Q/R/9", "author_changed_production"),
      F("high", t1, "Q/R/9", "developer_changed_production"),
      // Detail, library and name compare as one text: "ab"+"c" < "a"+"z".
      F("medium", t2, "Q/R/2", "no_source_commit", "a", "z"),
      F("medium", t2, "Q/R/2", "no_source_commit", "ab", "c"),
      F("medium", t2, "Q/R/2", "no_source_commit", "ab", "", "b"),
  };
  for (std::size_t i = 0; i < findings.size(); ++i) findings[i].Profile = std::to_string(i);
  // Start from a shuffled order to show nothing depends on the input order.
  std::reverse(findings.begin(), findings.end());
  orderFindings(findings);
  EXPECT_EQ(Tags(findings), (std::vector<std::string>{"4", "3", "5", "6", "7", "2", "1", "0", "10", "9", "8"}));
}

TEST(FindingOrder, EqualFindingsKeepTheirOrder) {
  std::vector<Finding> findings = {F("high", Instant(), "", "unaudited_object", "d", "L", "N"),
                                   F("high", Instant(), "", "unaudited_object", "d", "L", "N")};
  findings[0].Object.Type = "*PGM";
  findings[1].Object.Type = "*FILE";
  EXPECT_FALSE(findingBefore(findings[0], findings[1]));
  EXPECT_FALSE(findingBefore(findings[1], findings[0]));
  orderFindings(findings);
  EXPECT_EQ(findings[0].Object.Type, "*PGM");
}

}  // namespace
}  // namespace tallowmere::audit
