/*
 * Checks how Analyze judges whether an audit extract covers its time window and its objects. Each
 * test starts from CompleteExtract, replaces some coverage fields, runs Analyze and compares the
 * report's coverage lists, flags or findings with exact expected values. Receivers, system values,
 * object rows and inventory counts all feed one ordered list of missing lines, so the order of the
 * expected texts matters as much as their wording. Two parameterized suites hold the receiver and
 * system value tables, and single tests handle ordering, stale data, objects and inventory. Unless
 * a test sets its own window, it runs from midnight to noon Paris time on 1 March 2025.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "fixture.h"

namespace tallowmere::audit {
namespace {

using testing::Analyze;
using testing::CompleteExtract;
using testing::EventRefOf;
using testing::Paris;
using testing::ThreeApps;

// The braces fill Receiver by position, so the arguments must stay in the order of its fields. The
// library is fixed because these tests vary just the name, status and times.
Receiver Rcv(const std::string& name, const std::string& status, const Instant& attach, const Instant& detach) {
  return {"QSYS", name, status, attach, detach};
}

// At(0, 0) and At(12, 0) are the two ends of the default window. The day lies before the change to
// daylight saving, which is why the expected texts carry +01:00.
Instant At(int h, int mi, int s = 0, int nanos = 0) { return Paris(2025, 3, 1, h, mi, s, nanos); }

// One row of the receiver table. A zero observed time stands for an extract without an observation
// timestamp.
struct GapCase {
  // Becomes the suffix of the test name, so it must be unique within the table and use characters
  // that GoogleTest accepts in a name.
  const char* name;
  std::vector<Receiver> receivers;
  Instant observed;
  // Serves as both the expected missing lines and the expected finding details, index by index.
  // Findings are sorted by detail text, so a row with several lines must list them in an order
  // that is also text order.
  std::vector<std::string> missing;
};

class ReceiverGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(ReceiverGaps, FindsTheStretchesNoReadableReceiverCovers) {
  const GapCase& c = GetParam();
  Extract x = CompleteExtract();
  x.Coverage.Receivers = c.receivers;
  x.Coverage.ObservedAt = c.observed;
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.Coverage.Missing, c.missing);
  // Each gap adds one missing line, but the line about the absent observation timestamp has no gap
  // behind it. With no observation time there are two lines and one gap: 2 - 1 = 1.
  EXPECT_EQ(r.Coverage.Gaps.size(), c.missing.size() - (c.observed.IsZero() ? 1 : 0));
  // This equality holds here because these rows change nothing but receivers and observation time.
  // An unaudited object would make Complete false with no missing line.
  EXPECT_EQ(r.Coverage.Complete, c.missing.empty());
  // Must be an ASSERT: the loop below indexes missing by the position of the finding, so a surplus
  // finding would read past its end.
  ASSERT_EQ(r.Findings.size(), c.missing.size());
  for (std::size_t i = 0; i < r.Findings.size(); ++i) {
    const Finding& f = r.Findings[i];
    EXPECT_EQ(f.Kind, "coverage_gap");
    EXPECT_EQ(f.Severity, Severity::High);
    EXPECT_EQ(findingDetail(f), c.missing[i]);
    // A coverage finding is about no recorded event, so the time, reference, person, commit,
    // profile and object accessors must all give their empty value instead of failing.
    EXPECT_TRUE(findingTime(f).IsZero());
    EXPECT_EQ(EventRefOf(f), "");
    EXPECT_EQ(findingPerson(f), "");
    EXPECT_EQ(findingCommitRef(f), "");
    EXPECT_EQ(findingProfile(f), "");
    EXPECT_EQ(findingObject(f), Object{});
  }
}

const std::string kWhole = "No readable receiver from 2025-03-01T00:00:00+01:00 to 2025-03-01T12:00:00+01:00";
// A zero Instant with two uses in the table: a receiver with no detach time, and an extract with
// no observation time.
const Instant kNone;

// Receivers are clipped to the window and joined where they touch. An ATTACHED receiver without a
// detach time covers up to the observation: observed at 11:00, it leaves 11:00 to 12:00 open.
// ONLINE without a detach time covers nothing. In FractionsAreCutNotRounded the real gap is
// 0.500000001 seconds, from 05:59:59.999999999 to 06:00:00.5, but the text drops the fractions and
// shows 05:59:59 to 06:00:00. A receiver attached exactly at 12:00 adds nothing, since the window
// has ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiverGaps,
    ::testing::Values(
        GapCase{"NoReceivers", {}, At(12, 0), {kWhole}},
        GapCase{"AttachedCoversToObservation", {Rcv("R1", "ATTACHED", Paris(2025, 2, 1, 0, 0, 0), kNone)}, At(12, 0), {}},
        GapCase{"ObservedBeforeWindowEnd",
                {Rcv("R1", "ATTACHED", Paris(2025, 2, 1, 0, 0, 0), kNone)},
                At(11, 0),
                {"No readable receiver from 2025-03-01T11:00:00+01:00 to 2025-03-01T12:00:00+01:00"}},
        GapCase{"OnlineWithoutDetachGivesNothing", {Rcv("R1", "ONLINE", At(0, 0), kNone)}, At(12, 0), {kWhole}},
        GapCase{"StatusIsCaseSensitive", {Rcv("R1", "online", At(0, 0), At(12, 0))}, At(12, 0), {kWhole}},
        GapCase{"UnknownStatus", {Rcv("R1", "DAMAGED", At(0, 0), At(12, 0))}, At(12, 0), {kWhole}},
        GapCase{"TouchingReceivers",
                {Rcv("R1", "SAVED", At(0, 0), At(6, 0)), Rcv("R2", "ONLINE", At(6, 0), At(12, 0))},
                At(12, 0),
                {}},
        GapCase{"OneSecondApart",
                {Rcv("R1", "SAVED", At(0, 0), At(6, 0)), Rcv("R2", "ONLINE", At(6, 0, 1), At(12, 0))},
                At(12, 0),
                {"No readable receiver from 2025-03-01T06:00:00+01:00 to 2025-03-01T06:00:01+01:00"}},
        GapCase{"ExtractOrderDoesNotMatter",
                {Rcv("R2", "ONLINE", At(6, 0), At(12, 0)), Rcv("R1", "SAVED", At(0, 0), At(6, 0))},
                At(12, 0),
                {}},
        GapCase{"NestedAndOverlapping",
                {Rcv("R1", "SAVED", At(0, 0), At(8, 0)), Rcv("R2", "SAVED", At(1, 0), At(2, 0)),
                 Rcv("R3", "ONLINE", At(7, 0), At(12, 0))},
                At(12, 0),
                {}},
        GapCase{"SpansTheWindow",
                {Rcv("R1", "SAVED", Paris(2025, 2, 1, 0, 0, 0), Paris(2025, 4, 1, 0, 0, 0))},
                At(12, 0),
                {}},
        GapCase{"ObservedAfterWindowEnd", {Rcv("R1", "ATTACHED", At(0, 0), kNone)}, At(13, 0), {}},
        GapCase{"FractionsAreCutNotRounded",
                {Rcv("R1", "SAVED", At(0, 0), At(5, 59, 59, 999999999)),
                 Rcv("R2", "SAVED", At(6, 0, 0, 500000000), At(12, 0))},
                At(12, 0),
                {"No readable receiver from 2025-03-01T05:59:59+01:00 to 2025-03-01T06:00:00+01:00"}},
        GapCase{"GapsBeforeBetweenAndAfter",
                {Rcv("R1", "SAVED", At(1, 0), At(2, 0)), Rcv("R2", "SAVED", At(3, 0), At(4, 0))},
                At(12, 0),
                {"No readable receiver from 2025-03-01T00:00:00+01:00 to 2025-03-01T01:00:00+01:00",
                 "No readable receiver from 2025-03-01T02:00:00+01:00 to 2025-03-01T03:00:00+01:00",
                 "No readable receiver from 2025-03-01T04:00:00+01:00 to 2025-03-01T12:00:00+01:00"}},
        GapCase{"OutsideTheWindowCountsForNothing",
                {Rcv("R1", "SAVED", Paris(2025, 2, 1, 0, 0, 0), Paris(2025, 2, 2, 0, 0, 0)),
                 Rcv("R2", "SAVED", At(12, 0), At(13, 0))},
                At(13, 0),
                {kWhole}},
        GapCase{"NoObservationTimeNoReceiverCounts",
                {Rcv("R1", "ATTACHED", Paris(2025, 2, 1, 0, 0, 0), kNone)},
                kNone,
                {"Missing extraction observation timestamp", kWhole}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ReceiverGapsText, UsesTheOffsetOfEachEndAndZForUtc) {
  Extract x = CompleteExtract();
  // Daylight saving starts in Paris at 02:00 on 30 March 2025.
  x.Coverage.Window = {Paris(2025, 3, 30, 1, 0, 0), Paris(2025, 3, 30, 4, 0, 0)};
  // The observation time has to move with the window, and with no receivers left the whole window
  // becomes a single gap.
  x.Coverage.ObservedAt = x.Coverage.Window.End;
  x.Coverage.Receivers.clear();
  Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.Coverage.Missing,
            std::vector<std::string>{"No readable receiver from 2025-03-30T01:00:00+01:00 to 2025-03-30T04:00:00+02:00"});

  const cctz::time_zone utc = cctz::utc_time_zone();
  // In changes the zone and keeps the instant, so this is the same stretch: 01:00+01:00 is 00:00Z
  // and 04:00+02:00 is 02:00Z, two hours in all. Both old ends are read before the new window is
  // assigned.
  x.Coverage.Window = {x.Coverage.Window.Start.In(utc), x.Coverage.Window.End.In(utc)};
  x.Coverage.ObservedAt = x.Coverage.Window.End;
  r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.Coverage.Missing,
            std::vector<std::string>{"No readable receiver from 2025-03-30T00:00:00Z to 2025-03-30T02:00:00Z"});
}

// R1 and R2 attach at the same instant, so the name decides between them, while R3 attaches later.
// The input is in reverse order so that an unsorted result fails.
TEST(ReceiverOrder, ByAttachThenNameAndGapsKeepFractions) {
  Extract x = CompleteExtract();
  x.Coverage.Receivers = {Rcv("R3", "SAVED", At(6, 0, 0, 500000000), At(12, 0)),
                          Rcv("R2", "SAVED", At(0, 0), At(5, 0, 0, 250000000)), Rcv("R1", "SAVED", At(0, 0), At(1, 0))};
  const Report r = Analyze(x, {}, false, ThreeApps());
  ASSERT_EQ(r.Coverage.Receivers.size(), 3u);
  EXPECT_EQ(r.Coverage.Receivers[0].Name, "R1");
  EXPECT_EQ(r.Coverage.Receivers[1].Name, "R2");
  EXPECT_EQ(r.Coverage.Receivers[2].Name, "R3");
  // The extract keeps its own order.
  EXPECT_EQ(x.Coverage.Receivers[0].Name, "R3");
  ASSERT_EQ(r.Coverage.Gaps.size(), 1u);
  // The Gap values keep the nanoseconds that the missing lines cut off, so code that needs exact
  // ends must use Gaps and not parse the text.
  EXPECT_EQ(r.Coverage.Gaps[0].Start, At(5, 0, 0, 250000000));
  EXPECT_EQ(r.Coverage.Gaps[0].End, At(6, 0, 0, 500000000));
}

// The assessment fields of Coverage are results, not input. Each one is preset to a wrong value
// here, and Analyze must work it out afresh instead of adding to it or copying it.
TEST(CoverageFields, StaleAssessmentInTheExtractIsDiscarded) {
  Extract x = CompleteExtract();
  x.Coverage.Gaps = {{At(1, 0), At(2, 0)}};
  x.Coverage.Missing = {"stale"};
  x.Coverage.UnauditedObjects = {{"PRODLIB", "OLD", "*PGM"}};
  x.Coverage.Complete = false;
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_TRUE(r.Coverage.Gaps.empty());
  EXPECT_TRUE(r.Coverage.Missing.empty());
  EXPECT_TRUE(r.Coverage.UnauditedObjects.empty());
  EXPECT_TRUE(r.Coverage.Complete);
}

struct SysvalCase {
  const char* name;
  std::map<std::string, std::string> sysvals;
  std::vector<std::string> missing;
};

class AuditValues : public ::testing::TestWithParam<SysvalCase> {};

// The page marks each level as Levels has it: a level is set exactly when no
// coverage line says it is missing.
TEST_P(AuditValues, RequireEveryControlAndLevelWord) {
  Extract x = CompleteExtract();
  // Replaces the whole map, so a key that a row leaves out is really absent and not inherited from
  // the complete extract.
  x.Coverage.Sysvals = GetParam().sysvals;
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.Coverage.Missing, GetParam().missing);
  std::vector<std::string> levels;
  for (const AuditLevel& level : r.Coverage.Levels) {
    levels.push_back(std::string(level.Name));
    const std::string line = "QAUDLVL missing or unavailable: " + std::string(level.Name);
    const bool said = std::find(r.Coverage.Missing.begin(), r.Coverage.Missing.end(), line) != r.Coverage.Missing.end();
    // Set and said must be opposites. In LevelsSplitOverBoth, *SAVRST has Set false and its line
    // present, while the other three have Set true and no line.
    EXPECT_NE(level.Set, said) << level.Name;
  }
  // The four levels are listed in this fixed order whatever the system values contain, including
  // when none is set.
  EXPECT_EQ(levels, (std::vector<std::string>{"*CREATE", "*DELETE", "*OBJMGT", "*SAVRST"}));
}

const std::string kLevels = "*CREATE *DELETE *OBJMGT *SAVRST";
// Kept in the order in which the report lists the levels, because the rows below pick lines by
// index: 0 is *CREATE and 2 is *OBJMGT.
const std::vector<std::string> kAllLevelsMissing = {
    "QAUDLVL missing or unavailable: *CREATE", "QAUDLVL missing or unavailable: *DELETE",
    "QAUDLVL missing or unavailable: *OBJMGT", "QAUDLVL missing or unavailable: *SAVRST"};

INSTANTIATE_TEST_SUITE_P(
    Cases, AuditValues,
    ::testing::Values(
        SysvalCase{"ExtraWordsPass", {{"QAUDCTL", "*AUDLVL *OBJAUD *NOQTEMP"}, {"QAUDLVL", kLevels}}, {}},
        SysvalCase{"AnyWhiteSpaceSeparates",
                   {{"QAUDCTL", "\t*OBJAUD\u3000 *AUDLVL  "}, {"QAUDLVL", "*SAVRST\n*OBJMGT *DELETE *CREATE"}},
                   {}},
        SysvalCase{"LowerCaseWordFails",
                   {{"QAUDCTL", "*audlvl *OBJAUD"}, {"QAUDLVL", kLevels}},
                   {"QAUDCTL missing or unavailable: *AUDLVL"}},
        SysvalCase{"MissingKeysCountAsEmpty",
                   {},
                   {"QAUDCTL missing or unavailable: *AUDLVL", "QAUDCTL missing or unavailable: *OBJAUD",
                    kAllLevelsMissing[0], kAllLevelsMissing[1], kAllLevelsMissing[2], kAllLevelsMissing[3]}},
        SysvalCase{"AudLvl2ContinuesTheLevels",
                   {{"QAUDCTL", "*AUDLVL *OBJAUD"}, {"QAUDLVL", "*AUDLVL2"}, {"QAUDLVL2", kLevels}},
                   {}},
        SysvalCase{"LevelsSplitOverBoth",
                   {{"QAUDCTL", "*AUDLVL *OBJAUD"}, {"QAUDLVL", "*CREATE *AUDLVL2"}, {"QAUDLVL2", "*DELETE *OBJMGT"}},
                   {"QAUDLVL missing or unavailable: *SAVRST"}},
        SysvalCase{"SecondValueIgnoredWithoutAudLvl2",
                   {{"QAUDCTL", "*AUDLVL *OBJAUD"}, {"QAUDLVL", "*NONE"}, {"QAUDLVL2", kLevels}},
                   kAllLevelsMissing},
        SysvalCase{"LevelWordsAreWholeAndCaseSensitive",
                   {{"QAUDCTL", "*AUDLVL *OBJAUD"}, {"QAUDLVL", " *create *DELETE\t*OBJMGTX *SAVRST "}},
                   {kAllLevelsMissing[0], kAllLevelsMissing[2]}},
        SysvalCase{"AudLvl2WithoutTheSecondValue",
                   {{"QAUDCTL", "*AUDLVL *OBJAUD"}, {"QAUDLVL", "*AUDLVL2"}},
                   kAllLevelsMissing},
        SysvalCase{"WordsDoNotJoinAcrossTheTwoValues",
                   {{"QAUDCTL", "*AUDLVL *OBJAUD"},
                    {"QAUDLVL", "*CREATE *DELETE *OBJMGT *SAV *AUDLVL2"},
                    {"QAUDLVL2", "RST"}},
                   {"QAUDLVL missing or unavailable: *SAVRST"}}),
    [](const auto& p) { return std::string(p.param.name); });

ObjectAudit Row(const std::string& lib, const std::string& name, const std::string& value, const std::string& type = "*PGM") {
  return {{lib, name, type}, value};
}

TEST(ObjectAuditing, OnlyTheFirstRowOfAnObjectIsJudgedAndCounted) {
  Extract x = CompleteExtract();
  // The type is part of an object's identity, so the *FILE row is a separate object. Rows two and
  // three repeat the first and give one duplicate line each; the *NONE in row three is never
  // judged, so the object stays audited.
  x.Coverage.Objects = {Row("PRODLIB", "ORDENT", "*CHANGE"), Row("PRODLIB", "ORDENT", "*CHANGE"),
                        Row("PRODLIB", "ORDENT", "*NONE"), Row("PRODLIB", "ORDENT", "*ALL", "*FILE")};
  // Two distinct objects remain after duplicates are dropped. Counting all four rows would add an
  // inventory line for PRODLIB.
  x.Coverage.Inventory["PRODLIB"] = 2;
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.Coverage.Missing, (std::vector<std::string>{"Duplicate object inventory entry: PRODLIB/ORDENT",
                                                          "Duplicate object inventory entry: PRODLIB/ORDENT"}));
  EXPECT_TRUE(r.Coverage.UnauditedObjects.empty());
  EXPECT_FALSE(r.Coverage.Complete);
}

TEST(ObjectAuditing, UnauditedObjectsAreFindingsWithoutMissingLines) {
  Extract x = CompleteExtract();
  x.Coverage.Objects = {Row("PRODLIB", "A", "*USRPRF"), Row("BILLLIB", "B", "*NONE", "*FILE"),
                        Row("STOCKLIB", "C", ""), Row("STOCKLIB", "D", "*ALL"), Row("PRODLIB", "E", "*change")};
  // The counts match the rows for every library, so nothing but the auditing values can make the
  // coverage incomplete.
  x.Coverage.Inventory = {{"PRODLIB", 2}, {"BILLLIB", 1}, {"BILLLIB2", 0}, {"STOCKLIB", 2}};
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_TRUE(r.Coverage.Missing.empty());
  EXPECT_FALSE(r.Coverage.Complete);
  // This list keeps the order of the extract's rows, unlike the findings below. Only D passes;
  // *change fails because the comparison is case sensitive.
  EXPECT_EQ(r.Coverage.UnauditedObjects,
            (std::vector<Object>{{"PRODLIB", "A", "*PGM"}, {"BILLLIB", "B", "*FILE"}, {"STOCKLIB", "C", "*PGM"},
                                 {"PRODLIB", "E", "*PGM"}}));
  // Ordered by detail, then library and name: "" < "*NONE" < "*USRPRF" < "*change".
  std::vector<std::string> details;
  for (const Finding& f : r.Findings) {
    EXPECT_EQ(f.Kind, "unaudited_object");
    EXPECT_EQ(f.Severity, Severity::High);
    EXPECT_TRUE(findingTime(f).IsZero());
    EXPECT_EQ(EventRefOf(f), "");
    const Object& o = findingObject(f);
    details.push_back(std::string(findingDetail(f)) + "|" + o.Library + "/" + o.Name + " " + o.Type);
  }
  // The empty value leaves two spaces after "is". A space sorts before an asterisk and capitals
  // before small letters, which puts STOCKLIB/C first and PRODLIB/E last.
  EXPECT_EQ(details,
            (std::vector<std::string>{
                "Object auditing is  (unavailable, *USRPRF or *NONE is not full change auditing)|STOCKLIB/C *PGM",
                "Object auditing is *NONE (unavailable, *USRPRF or *NONE is not full change auditing)|BILLLIB/B *FILE",
                "Object auditing is *USRPRF (unavailable, *USRPRF or *NONE is not full change auditing)|PRODLIB/A *PGM",
                "Object auditing is *change (unavailable, *USRPRF or *NONE is not full change auditing)|PRODLIB/E *PGM"}));
  EXPECT_EQ(r.Verdict, "Incomplete coverage \xE2\x80\x94 not assessable; recorded changes are not a complete audit");
}

TEST(ObjectAuditing, RowsOutsideEveryApplicationAffectNothing) {
  Extract x = CompleteExtract();
  // These rows would give a duplicate line and an unaudited object if their library belonged to an
  // application.
  x.Coverage.Objects = {Row("QGPL", "X", "*NONE"), Row("QGPL", "X", "*NONE")};
  x.Coverage.Inventory["QGPL"] = 99;  // never looked at
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_TRUE(r.Coverage.Complete);
  EXPECT_TRUE(r.Findings.empty());
}

TEST(Inventory, EachProductionLibraryNeedsAMatchingCountInConfigurationOrder) {
  Extract x = CompleteExtract();
  x.Coverage.Objects = {Row("PRODLIB", "A", "*ALL"), Row("BILLLIB2", "B", "*ALL")};
  // PRODLIB right, BILLLIB absent, BILLLIB2 wrong, STOCKLIB 0 with no rows is right.
  x.Coverage.Inventory = {{"PRODLIB", 1}, {"BILLLIB2", 2}, {"STOCKLIB", 0}};
  const Report r = Analyze(x, {}, false, ThreeApps());
  EXPECT_EQ(r.Coverage.Missing, (std::vector<std::string>{"Missing or inconsistent object inventory for BILLLIB",
                                                          "Missing or inconsistent object inventory for BILLLIB2"}));

  // An absent count is not the same as zero: BILLLIB passes with 0 and no rows, while STOCKLIB,
  // also without rows, is reported because its key is gone.
  x.Coverage.Inventory = {{"PRODLIB", 1}, {"BILLLIB", 0}, {"BILLLIB2", 1}};
  EXPECT_EQ(Analyze(x, {}, false, ThreeApps()).Coverage.Missing,
            std::vector<std::string>{"Missing or inconsistent object inventory for STOCKLIB"});
}

// Breaks every step at once to pin their order: observation time, receivers, QAUDCTL, QAUDLVL,
// duplicates, then inventory. Without an observation time the whole window is reported as a gap
// too.
TEST(CoverageProblems, AreListedInTheOrderTheStepsFindThem) {
  Extract x = CompleteExtract();
  x.Coverage.ObservedAt = Instant();
  x.Coverage.Sysvals = {{"QAUDCTL", "*AUDLVL"}, {"QAUDLVL", "*CREATE *DELETE *OBJMGT"}};
  x.Coverage.Objects = {Row("PRODLIB", "A", "*ALL"), Row("PRODLIB", "A", "*ALL")};
  x.Coverage.Inventory.erase("STOCKLIB");
  const Report r = Analyze(x, {}, false, ThreeApps());
  const std::vector<std::string> expected = {
      "Missing extraction observation timestamp",
      kWhole,
      "QAUDCTL missing or unavailable: *OBJAUD",
      "QAUDLVL missing or unavailable: *SAVRST",
      "Duplicate object inventory entry: PRODLIB/A",
      "Missing or inconsistent object inventory for PRODLIB",
      "Missing or inconsistent object inventory for STOCKLIB",
  };
  EXPECT_EQ(r.Coverage.Missing, expected);
  // The findings are sorted by their detail text.
  std::vector<std::string> sorted = expected;
  // Sorting moves the duplicate line to the front, then the three that start with "Missing", then
  // the receiver line, then QAUDCTL and QAUDLVL. Each missing line must appear as exactly one
  // finding.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> details;
  for (const Finding& f : r.Findings) details.emplace_back(findingDetail(f));
  EXPECT_EQ(details, sorted);
}

}  // namespace
}  // namespace tallowmere::audit
