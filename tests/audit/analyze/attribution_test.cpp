/*
 * Checks how recorded changes are assigned to applications, people and source commits, and which
 * findings follow. Each test starts from a complete extract, replaces its events, runs Analyze
 * with a commit list, the Git switch and a configuration, and reads the sections and findings of
 * the report. Two parameterized suites hold the tables: one for profile and entry type without
 * Git, one for the choice of the last prior commit. The remaining tests cover libraries, source
 * authors, renames, the switch itself and ordering.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace tallowmere::audit {
namespace {

using testing::Analyze;
using testing::Change;
using testing::CompleteExtract;
using testing::EventRefOf;
using testing::Kinds;
using testing::MakeCommit;
using testing::Paris;
using testing::ThreeApps;
using testing::WithOffset;

// Paris is still on winter time on this day, so 9:00 here is 08:00 UTC; the expected texts below
// depend on that offset.
Instant At(int h, int mi, int s = 0) { return Paris(2025, 3, 1, h, mi, s); }

// Joins the sections in report order, so a test can check the results without knowing which
// application they fell to.
std::vector<EventResult> AllResults(const Report& r) {
  std::vector<EventResult> all;
  for (const Section& s : r.Sections) all.insert(all.end(), s.Events.begin(), s.Events.end());
  return all;
}

// Inside a production library both events would raise findings: a restore by an unknown profile
// and a change by a developer, with Git on and no commits besides. Nothing is reported, so the
// library decides before the rules are applied. The three sections remain, though empty.
TEST(Attribution, ChangesOutsideProductionAreLeftOutEntirely) {
  Extract x = CompleteExtract();
  x.Events = {Change("OR", At(9, 0), "1", "STRANGER", "QGPL", "X"), Change("ZC", At(9, 1), "2", "DEVJOE", "QTEMP", "Y")};
  const Report r = Analyze(x, {}, true, ThreeApps());
  EXPECT_EQ(r.EventCount, 0);
  EXPECT_TRUE(AllResults(r).empty());
  EXPECT_TRUE(r.Findings.empty());
  EXPECT_EQ(r.Sections.size(), 3u);
  // The escapes are the UTF-8 bytes of an em dash. The space after them matters, because a hex
  // escape would otherwise take in following characters that are hex digits.
  EXPECT_EQ(r.Verdict, "Coverage checks complete \xE2\x80\x94 no findings in the recorded evidence");
}

// Section 0 holds PRODLIB, 1 the BILLLIB libraries and 2 STOCKLIB. A moves from QGPL into PRODLIB
// and goes to 0; B leaves STOCKLIB for QGPL, which is not production, and falls back to 2; C moves
// from STOCKLIB to BILLLIB2, where the new library wins, so it goes to 1. D shows the same
// fallback for an entry type that is not a move.
TEST(Attribution, MovesBelongToTheNewLibraryWhenItIsProductionElseTheOld) {
  Extract x = CompleteExtract();
  AuditEvent into = Change("OM", At(9, 0), "1", "DEPLOY", "PRODLIB", "A");
  into.PreviousObject = {"QGPL", "A", "*PGM"};
  AuditEvent outOf = Change("OM", At(9, 1), "2", "DEPLOY", "QGPL", "B");
  outOf.PreviousObject = {"STOCKLIB", "B", "*PGM"};
  AuditEvent between = Change("OM", At(9, 2), "3", "DEPLOY", "BILLLIB2", "C");
  between.PreviousObject = {"STOCKLIB", "C", "*PGM"};
  // Previous cells on other entry types count as well.
  AuditEvent created = Change("CO", At(9, 3), "4", "DEPLOY", "QGPL", "D");
  created.PreviousObject = {"BILLLIB", "D", "*PGM"};
  x.Events = {into, outOf, between, created};
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.EventCount, 4);
  ASSERT_EQ(r.Sections[0].Events.size(), 1u);
  EXPECT_EQ(r.Sections[0].Events[0].Event->Object.Name, "A");
  ASSERT_EQ(r.Sections[1].Events.size(), 2u);
  EXPECT_EQ(r.Sections[1].Events[0].Event->Object.Name, "C");
  EXPECT_EQ(r.Sections[1].Events[1].Event->Object.Name, "D");
  ASSERT_EQ(r.Sections[2].Events.size(), 1u);
  EXPECT_EQ(r.Sections[2].Events[0].Event->Object.Name, "B");
}

// One row of the table: the entry type and profile go in, the person's text and the finding kinds
// are expected. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores. Kinds are listed in the report's order, not in the order the rules run.
struct RuleCase {
  const char* name;
  std::string type;
  std::string profile;
  std::string person;
  std::vector<std::string> kinds;
};

class EventRules : public ::testing::TestWithParam<RuleCase> {};

// Without Git only the profile and the entry type decide.
TEST_P(EventRules, RaiseTheFindingsOfTheProfileAndEntryType) {
  const RuleCase& c = GetParam();
  Extract x = CompleteExtract();
  x.Events = {Change(c.type, At(9, 0), "7", c.profile, "PRODLIB", "ORDENT")};
  // The commit would fit the object and comes an hour before the change, yet the Git switch is
  // off. The checks below therefore expect no commit on the result and no author finding, even for
  // Joe's own profiles.
  const Report r = Analyze(x, {MakeCommit("c1", "joe@example.com", At(8, 0), {"src/ordent.pgm"})}, false, ThreeApps());
  ASSERT_EQ(r.Sections[0].Events.size(), 1u);
  EXPECT_EQ(r.Sections[0].Events[0].Person, c.person);
  EXPECT_EQ(r.Sections[0].Events[0].Commit, nullptr);
  EXPECT_EQ(Kinds(r.Findings), c.kinds);
  for (const Finding& f : r.Findings) EXPECT_EQ(findingCommitRef(f), "");
}

// The rows pair profiles with restores (OR) and other entries. A restore adds out_of_band_restore
// for an approver, a developer and an unknown profile, but not for the service profile DEPLOY. An
// unknown profile keeps its name after "Unresolved: ". QPGMR and DEVJOE both lead to Joe
// Developer, and each raises the developer finding once.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventRules,
    ::testing::Values(
        RuleCase{"ServiceChange", "ZC", "DEPLOY", "Service: DEPLOY", {}},
        RuleCase{"ServiceRestore", "OR", "DEPLOY", "Service: DEPLOY", {}},
        RuleCase{"ApproverChange", "ZC", "APPANN", "Ann Approver", {}},
        RuleCase{"ApproverRestore", "OR", "APPANN", "Ann Approver", {"out_of_band_restore"}},
        RuleCase{"DeveloperOnceHoweverOftenTheRoleIsListed", "CO", "QPGMR", "Joe Developer",
                 {"developer_changed_production"}},
        RuleCase{"DeveloperRestore", "OR", "DEVJOE", "Joe Developer",
                 {"developer_changed_production", "out_of_band_restore"}},
        RuleCase{"UnknownChange", "DO", "STRANGER", "Unresolved: STRANGER", {"unknown_profile"}},
        RuleCase{"UnknownRestore", "OR", "STRANGER", "Unresolved: STRANGER",
                 {"out_of_band_restore", "unknown_profile"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Both commits precede the 9:00 restore, and c2 at 8:30 is the later one, so all three findings
// must name c2. Since a prior commit exists and the profile is known, neither no_source_commit nor
// unknown_profile appears.
TEST(EventFindings, CarryTheEventItsPersonAndItsLastPriorCommit) {
  Extract x = CompleteExtract();
  x.Events = {Change("OR", At(9, 0), "42", "DEVJOE", "PRODLIB", "ORDENT")};
  // Kept in a named vector because the report points into it: the check on the commit's address
  // further down needs the list to outlive the report.
  const std::vector<Commit> commits = {MakeCommit("c1", "JOE@example.com", At(8, 0), {"src/ordent.pgm"}),
                                       MakeCommit("c2", "joe@example.com", At(8, 30), {"src/ordent.pgm"})};
  const Report r = Analyze(x, commits, true, ThreeApps());
  // Steps run no-source, unknown, developer, author, restore; the report
  // then orders equal events by kind.
  ASSERT_EQ(Kinds(r.Findings),
            (std::vector<std::string>{"author_changed_production", "developer_changed_production", "out_of_band_restore"}));
  for (const Finding& f : r.Findings) {
    EXPECT_EQ(f.Severity, Severity::High);
    EXPECT_EQ(EventRefOf(f), "QSYS/QAUDRCV0001/42");
    EXPECT_EQ(findingPerson(f), "Joe Developer");
    EXPECT_EQ(findingCommitRef(f), "c2");
    EXPECT_EQ(findingObject(f), (Object{"PRODLIB", "ORDENT", "*PGM"}));
    EXPECT_EQ(findingProfile(f), "DEVJOE");
    EXPECT_EQ(findingTime(f), At(9, 0));
    EXPECT_EQ(FormatRfc3339(findingTime(f), false), "2025-03-01T09:00:00+01:00");
  }
  EXPECT_EQ(findingDetail(r.Findings[0]), "The last prior source author also changed the production object");
  EXPECT_EQ(findingDetail(r.Findings[1]), "A developer profile changed a production object");
  EXPECT_EQ(findingDetail(r.Findings[2]), "Restore performed outside a configured service profile");
  EXPECT_EQ(r.Sections[0].Events[0].Commit, &commits[1]);
  EXPECT_EQ(r.Verdict, "Coverage checks complete \xE2\x80\x94 3 findings need explanation");
}

// One history and what it must lead to for the same change at 9:00. A null expectCommit means that
// no commit is attached. Each entry of details is a finding written as "kind: detail [commit]",
// with empty brackets where there is no commit.
struct CommitCase {
  const char* name;
  std::vector<Commit> commits;
  const char* expectCommit;  // hash, or null
  std::vector<std::string> details;
};

class LastPriorCommit : public ::testing::TestWithParam<CommitCase> {};

// Ann (APPANN) is no developer: only the source rules speak.
TEST_P(LastPriorCommit, IsTheLatestStrictlyEarlierCommitOfTheObject) {
  const CommitCase& c = GetParam();
  Extract x = CompleteExtract();
  // The object is a *FILE, so src/ordent.dspf and src/ordent.prtf can be its source while
  // src/ordent.pgm cannot.
  x.Events = {Change("ZC", At(9, 0), "1", "APPANN", "PRODLIB", "ORDENT", "*FILE")};
  const Report r = Analyze(x, c.commits, true, ThreeApps());
  // Uses at() so that a missing result fails this case with an exception instead of reading past
  // the end.
  const EventResult& result = r.Sections[0].Events.at(0);
  if (c.expectCommit == nullptr) {
    EXPECT_EQ(result.Commit, nullptr);
  } else {
    ASSERT_NE(result.Commit, nullptr);
    EXPECT_EQ(result.Commit->Hash, c.expectCommit);
    // The result points into the caller's list, not at a copy.
    EXPECT_GE(result.Commit, c.commits.data());
    EXPECT_LT(result.Commit, c.commits.data() + c.commits.size());
  }
  std::vector<std::string> details;
  for (const Finding& f : r.Findings) {
    details.push_back(std::string(f.Kind) + ": " + std::string(findingDetail(f)) + " [" +
                      std::string(findingCommitRef(f)) + "]");
  }
  EXPECT_EQ(details, c.details);
}

// The cases append the commit's hash in brackets to this text and to kMerge; kNoPrior already ends
// in empty brackets, as it has no commit to name.
const std::string kAuthor = "author_changed_production: The last prior source author also changed the production object";
const std::string kNoPrior = "no_source_commit: No prior local commit maps to this object's source []";
const std::string kMerge =
    "no_source_commit: Merge combines or resolves this source; a single prior source author cannot be established";

// Ann makes the change, so only her commits can raise the author finding. Of commits at 10:00,
// 8:30 and 8:00 the one at 8:30 wins, as 10:00 is after the change. Among b7, b9 and b8 at one
// instant, b9 wins from the middle of the list. A merge as the latest commit gives
// no_source_commit with its own hash, although Ann wrote it and an older commit; a merge followed
// by an ordinary commit has no effect. In the author case, a3 touches two sources of the object
// and still gives one finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastPriorCommit,
    ::testing::Values(
        CommitCase{"NoCommits", {}, nullptr, {kNoPrior}},
        CommitCase{"UnmappedPathsAddNothing",
                   {MakeCommit("a1", "x@example.com", At(8, 0), {"docs/ordent.md", "src/sub/ordent.dspf"})},
                   nullptr,
                   {kNoPrior}},
        CommitCase{"SameInstantIsNotPrior",
                   {MakeCommit("a1", "x@example.com", WithOffset(At(9, 0), -5), {"src/ordent.dspf"})},
                   nullptr,
                   {kNoPrior}},
        CommitCase{"OtherObjectOrTypeDoesNotCount",
                   {MakeCommit("a1", "x@example.com", At(8, 0), {"src/ordent.pgm", "src/other.dspf"})},
                   nullptr,
                   {kNoPrior}},
        CommitCase{"DisplayAndPrinterFilesAreFiles",
                   {MakeCommit("a1", "x@example.com", At(8, 0), {"src/ordent.prtf"})},
                   "a1",
                   {}},
        CommitCase{"LatestBeforeWinsWhateverTheListOrder",
                   {MakeCommit("a3", "x@example.com", At(10, 0), {"src/ordent.dspf"}),
                    MakeCommit("a2", "x@example.com", WithOffset(At(8, 30), 9), {"src/ordent.dspf"}),
                    MakeCommit("a1", "x@example.com", At(8, 0), {"src/ordent.dspf"})},
                   "a2",
                   {}},
        CommitCase{"SameInstantGreatestHashWins",
                   {MakeCommit("b7", "x@example.com", At(8, 0), {"src/ordent.dspf"}),
                    MakeCommit("b9", "x@example.com", WithOffset(At(8, 0), 2), {"src/ordent.dspf"}),
                    MakeCommit("b8", "x@example.com", At(8, 0), {"src/ordent.dspf"})},
                   "b9",
                   {}},
        CommitCase{"MergeIsAmbiguousAndOlderCommitsAreNotConsulted",
                   {MakeCommit("m1", "ann@example.com", At(8, 30), {"src/ordent.dspf"}, true),
                    MakeCommit("a1", "ann@example.com", At(8, 0), {"src/ordent.dspf"})},
                   "m1",
                   {kMerge + " [m1]"}},
        CommitCase{"AuthorOfTheLastPriorCommit",
                   {MakeCommit("a2", "x@example.com", At(8, 45), {"src/ordent.dspf"}),
                    MakeCommit("a1", "ann@example.com", At(8, 0), {"src/ordent.dspf"}),
                    MakeCommit("a3", "ann@example.com", At(8, 50), {"src/ordent.dspf", "src/ordent.prtf"})},
                   "a3",
                   {kAuthor + " [a3]"}},
        CommitCase{"MergeBeforeALaterCommitDoesNotMatter",
                   {MakeCommit("a2", "x@example.com", At(8, 45), {"src/ordent.dspf"}),
                    MakeCommit("m1", "x@example.com", At(8, 30), {"src/ordent.dspf"}, true)},
                   "a2",
                   {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Joe and Jo are different people with similar names. Joe changes ORDENT, last committed by Jo,
// and gets only the developer finding. Jo, an approver, changes the same object and gets only the
// author finding. The commit to NOBODY has an author address that belongs to no one configured, so
// Ann's change raises nothing: the commit still counts as a prior one, which rules out
// no_source_commit.
TEST(SourceAuthor, MustBeThePersonBehindTheProfile) {
  Config config = ThreeApps();
  // The author must be the very person behind the profile.
  config.People.push_back({"Jo Other", {"JOE2"}, {"joe2@example.com"}, {"approver"}});
  Extract x = CompleteExtract();
  x.Events = {Change("ZC", At(9, 0), "1", "DEVJOE", "PRODLIB", "ORDENT"),
              Change("ZC", At(9, 1), "2", "JOE2", "PRODLIB", "ORDENT"),
              Change("ZC", At(9, 2), "3", "APPANN", "PRODLIB", "NOBODY")};
  const std::vector<Commit> commits = {MakeCommit("a1", "joe2@example.com", At(8, 0), {"src/ordent.pgm"}),
                                       MakeCommit("a2", "nobody@example.com", At(8, 0), {"src/nobody.pgm"})};
  const Report r = Analyze(x, commits, true, config);
  std::vector<std::string> got;
  for (const Finding& f : r.Findings) got.push_back(EventRefOf(f) + " " + std::string(f.Kind));
  EXPECT_EQ(got, (std::vector<std::string>{"QSYS/QAUDRCV0001/1 developer_changed_production",
                                           "QSYS/QAUDRCV0001/2 author_changed_production"}));
}

// The profile QPGMR and the commit's address both lead to Joe Developer, so the two rules apply to
// one event independently and neither replaces the other.
TEST(SourceAuthor, DeveloperWhoWroteTheSourceRaisesBoth) {
  Extract x = CompleteExtract();
  x.Events = {Change("ZC", At(9, 0), "1", "QPGMR", "PRODLIB", "ORDENT")};
  const Report r = Analyze(x, {MakeCommit("a1", "joe@example.com", At(8, 0), {"src/ordent.pgm"})}, true, ThreeApps());
  EXPECT_EQ(Kinds(r.Findings),
            (std::vector<std::string>{"author_changed_production", "developer_changed_production"}));
}

// Both events end at NEWPGM and carry OLDPGM as their previous name, and each name has its own
// commit. The OM event must take the commit of OLDPGM and the ZC event that of NEWPGM; a lookup
// that treated them alike would attach the same commit to both.
TEST(SourceObject, ARenameIsLookedUpUnderItsFormerName) {
  Extract x = CompleteExtract();
  AuditEvent rename = Change("OM", At(9, 0), "1", "APPANN", "PRODLIB", "NEWPGM");
  rename.PreviousObject = {"PRODLIB", "OLDPGM", "*PGM"};
  // Another entry type ignores its previous cells for the source.
  AuditEvent change = Change("ZC", At(9, 1), "2", "APPANN", "PRODLIB", "NEWPGM");
  change.PreviousObject = {"PRODLIB", "OLDPGM", "*PGM"};
  x.Events = {rename, change};
  const std::vector<Commit> commits = {MakeCommit("old", "x@example.com", At(8, 0), {"src/oldpgm.pgm"}),
                                       MakeCommit("new", "x@example.com", At(8, 0), {"src/newpgm.pgm"})};
  const Report r = Analyze(x, commits, true, ThreeApps());
  ASSERT_EQ(r.Sections[0].Events.size(), 2u);
  EXPECT_EQ(r.Sections[0].Events[0].Commit, &commits[0]);
  EXPECT_EQ(r.Sections[0].Events[1].Commit, &commits[1]);
  EXPECT_TRUE(r.Findings.empty());

  // Without history for the former name the finding still shows the new one.
  const Report none = Analyze(x, {commits[1]}, true, ThreeApps());
  ASSERT_EQ(none.Findings.size(), 1u);
  EXPECT_EQ(none.Findings[0].Kind, "no_source_commit");
  EXPECT_EQ(findingObject(none.Findings[0]), (Object{"PRODLIB", "NEWPGM", "*PGM"}));
}

// The first run has commits for both objects but the switch off, so they are neither attached nor
// missed. The second has the switch on and no commits, and each change then lacks a prior one.
// DEPLOY is a service profile, which keeps the profile rules out of both runs.
TEST(GitFlag, OffMeansNoSourceRulesAndOnWithEmptyHistoryMeansNoPriorCommit) {
  Extract x = CompleteExtract();
  x.Events = {Change("ZC", At(9, 0), "1", "DEPLOY", "PRODLIB", "A"),
              Change("ZC", At(9, 0), "2", "DEPLOY", "STOCKLIB", "B")};
  const std::vector<Commit> commits = {MakeCommit("a1", "joe@example.com", At(8, 0), {"src/a.pgm", "src/b.pgm"})};
  Report off = Analyze(x, commits, false, ThreeApps());
  EXPECT_FALSE(off.GitEnabled);
  EXPECT_TRUE(off.Findings.empty());
  for (const EventResult& e : AllResults(off)) EXPECT_EQ(e.Commit, nullptr);

  const Report on = Analyze(x, {}, true, ThreeApps());
  EXPECT_TRUE(on.GitEnabled);
  EXPECT_EQ(Kinds(on.Findings), (std::vector<std::string>{"no_source_commit", "no_source_commit"}));
}

// Time comes first, so 11 at 8:00 leads. At 9:00 the references are compared as text, where "10"
// precedes "9" because the character 1 sorts before 9. Findings must follow the same order as the
// results.
TEST(EventOrder, ReferencesCompareAsTextAtTheSameInstant) {
  Extract x = CompleteExtract();
  x.Events = {Change("ZC", At(9, 0), "9", "STRANGER", "PRODLIB", "A"),
              Change("ZC", At(8, 0), "11", "STRANGER", "PRODLIB", "B"),
              Change("ZC", At(9, 0), "10", "STRANGER", "PRODLIB", "C")};
  // The same instant written in another zone is still the same instant.
  x.Events[0].Timestamp = WithOffset(x.Events[0].Timestamp, 0);
  const Report r = Analyze(x, {}, false, ThreeApps());
  std::vector<std::string> order;
  for (const EventResult& e : r.Sections[0].Events) order.push_back(e.Event->Sequence.str());
  EXPECT_EQ(order, (std::vector<std::string>{"11", "10", "9"}));
  std::vector<std::string> refs;
  for (const Finding& f : r.Findings) refs.push_back(EventRefOf(f));
  EXPECT_EQ(refs, (std::vector<std::string>{"QSYS/QAUDRCV0001/11", "QSYS/QAUDRCV0001/10", "QSYS/QAUDRCV0001/9"}));
  // The results carry the events whole, zone included.
  EXPECT_EQ(FormatRfc3339(r.Sections[0].Events[2].Event->Timestamp, false), "2025-03-01T08:00:00Z");
  EXPECT_EQ(r.Sections[0].Events[2].Event->Job.Number, "123456");
}

}  // namespace
}  // namespace tallowmere::audit
