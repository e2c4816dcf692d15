/*
 * Checks how a report is put together from its parts: events grouped into one section per
 * application, the verdict text, and the Git flag. Each test takes the complete extract and
 * ThreeApps, changes one thing, and reads the result from Analyze. Unless a test removes evidence,
 * coverage is therefore complete and any finding comes from the events it added.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace tallowmere::audit {
namespace {

using testing::Analyze;
using testing::Change;
using testing::CompleteExtract;
using testing::MakeCommit;
using testing::Paris;
using testing::ThreeApps;

// A time on the morning of 1 March 2025, inside the window of CompleteExtract for hours 0 to 11.
Instant At(int h, int mi) { return Paris(2025, 3, 1, h, mi, 0); }

TEST(Sections, OnePerApplicationInConfigurationOrderEvenWhenEmpty) {
  Extract x = CompleteExtract();
  // Given out of time order and across both Billing libraries: A at 08:00 must come before B at
  // 09:00. QGPL belongs to no application, so X appears in no section.
  x.Events = {Change("ZC", At(9, 0), "2", "DEPLOY", "BILLLIB2", "B"), Change("ZC", At(8, 0), "1", "DEPLOY", "BILLLIB", "A"),
              Change("ZC", At(8, 0), "3", "DEPLOY", "QGPL", "X")};
  x.Metadata["event_count"] = "3";
  const Report r = Analyze(x, {}, false, ThreeApps());
  ASSERT_EQ(r.Sections.size(), 3u);
  EXPECT_EQ(r.Sections[0].Name, "Orders");
  EXPECT_EQ(r.Sections[1].Name, "Billing");
  EXPECT_EQ(r.Sections[2].Name, "Stock");
  EXPECT_TRUE(r.Sections[0].Events.empty());
  EXPECT_TRUE(r.Sections[2].Events.empty());
  ASSERT_EQ(r.Sections[1].Events.size(), 2u);
  EXPECT_EQ(r.Sections[1].Events[0].Event->Object.Name, "A");
  EXPECT_EQ(r.Sections[1].Events[1].Event->Object.Name, "B");
  // Counts the results placed in sections, so 2 and not the 3 of the metadata.
  EXPECT_EQ(r.EventCount, 2);
}

TEST(Sections, NoApplicationsMeansNoSectionsAndNothingAttributed) {
  Config config = ThreeApps();
  config.Applications.clear();
  config.ProductionLibraries.clear();
  Extract x = CompleteExtract();
  // The same unknown profile on PRODLIB gives findings in the Verdict cases; with no application
  // owning the library it gives none.
  x.Events = {Change("OR", At(9, 0), "1", "STRANGER", "PRODLIB", "A")};
  const Report r = Analyze(x, {}, true, config);
  EXPECT_TRUE(r.Sections.empty());
  EXPECT_EQ(r.EventCount, 0);
  EXPECT_TRUE(r.Findings.empty());
}

struct VerdictCase {
  const char* name;
  bool complete;
  int unknownChanges;
  const char* verdict;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, SumsUpCoverageAndFindings) {
  const VerdictCase& c = GetParam();
  Extract x = CompleteExtract();
  // Without QAUDCTL the coverage can no longer be complete.
  if (!c.complete) x.Coverage.Sysvals.erase("QAUDCTL");
  // Each event by the unknown profile adds one finding, so the count in the verdict equals
  // unknownChanges.
  for (int i = 0; i < c.unknownChanges; ++i) {
    x.Events.push_back(Change("ZC", At(9, i), std::to_string(i), "STRANGER", "PRODLIB", "A"));
  }
  EXPECT_EQ(Analyze(x, {}, false, ThreeApps()).Verdict, c.verdict);
}

// Incomplete coverage decides the text before findings are counted, so 0 and 3 findings read the
// same. The plural is fixed: one finding still reads "1 findings".
INSTANTIATE_TEST_SUITE_P(
    Cases, Verdict,
    ::testing::Values(
        VerdictCase{"CompleteNoFindings", true, 0, "Coverage checks complete \xE2\x80\x94 no findings in the recorded evidence"},
        VerdictCase{"CompleteOneFindingStaysPlural", true, 1,
                    "Coverage checks complete \xE2\x80\x94 1 findings need explanation"},
        VerdictCase{"CompleteTwelveFindings", true, 12,
                    "Coverage checks complete \xE2\x80\x94 12 findings need explanation"},
        VerdictCase{"IncompleteWithoutEventFindings", false, 0,
                    "Incomplete coverage \xE2\x80\x94 not assessable; recorded changes are not a complete audit"},
        VerdictCase{"IncompleteWithEventFindings", false, 3,
                    "Incomplete coverage \xE2\x80\x94 not assessable; recorded changes are not a complete audit"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(GitEnabled, IsExactlyTheFlag) {
  Extract x = CompleteExtract();
  const std::vector<Commit> commits = {MakeCommit("a1", "a@x", At(1, 0), {"src/a.pgm"})};
  // Commits without the flag leave it off, and the flag without commits turns it on.
  EXPECT_FALSE(Analyze(x, commits, false, ThreeApps()).GitEnabled);
  EXPECT_TRUE(Analyze(x, {}, true, ThreeApps()).GitEnabled);
}

}  // namespace
}  // namespace tallowmere::audit
