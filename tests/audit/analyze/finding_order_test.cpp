#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "audit/analyze/finding_order.h"
#include "fixture.h"

// Records are built with designated initializers that name only the fields a
// case is about; the rest stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::audit {
namespace {

using testing::Paris;

// Findings with a time or a reference are about a change, made here with
// its event; the others are about the coverage, with their own detail and
// object. Each carries a tag in its object's type.
class Findings {
 public:
  Finding operator()(Severity severity, const Instant& at, const std::string& ref, std::string_view kind,
                     const std::string& detail = "", const std::string& lib = "", const std::string& name = "") {
    const std::string tag = std::to_string(made_++);
    Finding f{kind, severity};
    if (at.IsZero() && ref.empty()) {
      f.Coverage = &details_.emplace_back(CoverageDetail{detail, {lib, name, tag}});
      return f;
    }
    const auto slash = ref.find('/'), last = ref.rfind('/');
    events_.push_back({.Timestamp = at, .Sequence = ref.substr(last + 1), .Object = {lib, name, tag},
                       .ReceiverLibrary = ref.substr(0, slash), .ReceiverName = ref.substr(slash + 1, last - slash - 1)});
    results_.push_back({.Event = &events_.back()});
    f.Raised = kRaisedDeveloper;
    f.Change = &results_.back();
    return f;
  }

 private:
  std::deque<AuditEvent> events_;
  std::deque<EventResult> results_;
  std::deque<CoverageDetail> details_;
  int made_ = 0;
};

std::vector<std::string> Tags(const std::vector<Finding>& findings) {
  std::vector<std::string> tags;
  for (const Finding& f : findings) tags.push_back(findingObject(f).Type.str());
  return tags;
}

TEST(FindingOrder, AppliesTheFiveTestsInTurn) {
  const Instant t1 = Paris(2025, 3, 1, 9, 0, 0);
  const Instant t2 = Paris(2025, 3, 1, 10, 0, 0);
  Findings F;
  const Severity high = Severity::High, medium = Severity::Medium;
  std::vector<Finding> findings = {
      F(medium, t1, "Q/R/1", "unknown_profile"),                       // older medium
      F(high, t2, "Q/R/1", "out_of_band_restore"),                      // high beats time
      F(high, t2, "A/R/1", "developer_changed_production"),             // reference in text order
      F(high, Instant(), "", "unaudited_object", "a"),                  // unset time first
      F(high, Instant(), "", "coverage_gap", "z"),                       // kind before detail
      F(high, t1.In(cctz::utc_time_zone()), "Q/R/10", "out_of_band_restore"),  // same instant as t1
      F(high, t1, "Q/R/9", "author_changed_production"),
      F(high, t1, "Q/R/9", "developer_changed_production"),
      // Detail, library and name compare as one text: "ab"+"c" < "a"+"z";
      // without a time, before the older medium.
      F(medium, Instant(), "", "coverage_gap", "a", "z"),
      F(medium, Instant(), "", "coverage_gap", "ab", "c"),
      F(medium, Instant(), "", "coverage_gap", "ab", "", "b"),
  };
  // Start from a shuffled order to show nothing depends on the input order.
  std::reverse(findings.begin(), findings.end());
  orderFindings(findings);
  EXPECT_EQ(Tags(findings), (std::vector<std::string>{"4", "3", "5", "6", "7", "2", "1", "10", "9", "8", "0"}));
}

TEST(FindingOrder, EqualFindingsKeepTheirOrder) {
  Findings F;
  std::vector<Finding> findings = {F(Severity::High, Instant(), "", "unaudited_object", "d", "L", "N"),
                                   F(Severity::High, Instant(), "", "unaudited_object", "d", "L", "N")};
  EXPECT_FALSE(findingBefore(findings[0], findings[1]));
  EXPECT_FALSE(findingBefore(findings[1], findings[0]));
  orderFindings(findings);
  EXPECT_EQ(Tags(findings), (std::vector<std::string>{"0", "1"}));
}

}  // namespace
}  // namespace tallowmere::audit
