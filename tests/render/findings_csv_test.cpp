#include "render/findings_csv.h"

#include <gtest/gtest.h>

#include "base/zone.h"
#include "generated.h"
#include "support/zones.h"

namespace tallowmere::render {
namespace {

constexpr const char* kHeader =
    "kind,severity,event_ref,timestamp,object_library,object_name,object_type,profile,person,commit_ref,detail\n";

audit::Finding eventFinding() {
  audit::Finding f;
  f.Kind = "developer_changed_production";
  f.Severity = "high";
  f.EventRef = "QSYS/QAUD0001/42";
  f.Person = "Joe Dev";
  f.CommitRef = "0123456789abcdef0123456789abcdef01234567";
  f.Detail = "Developer changed production";
  f.Object = {"PRODLIB", "ORDENT", "*PGM"};
  f.Profile = "DEVJOE";
  // 2025-03-01T09:30:00.5 in Berlin (+01:00).
  f.Timestamp = base::Instant(1740817800, 500000000, testing::Zone("Europe/Berlin"));
  return f;
}

// findings.csv as a run writes it for these findings.
std::string csvOf(std::vector<audit::Finding> findings) {
  audit::Report r;
  const cctz::time_zone utc = cctz::utc_time_zone();
  r.Coverage.Window = {base::Instant(1740787200, 0, utc), base::Instant(1740873600, 0, utc)};
  r.Findings = std::move(findings);
  return testing::GenerateInMemory(r)["findings.csv"];
}

TEST(FindingsCsv, NoFindingsIsTheHeaderAlone) { EXPECT_EQ(csvOf({}), kHeader); }

TEST(FindingsCsv, EventRowAndCoverageGapRow) {
  audit::Finding gap;
  gap.Kind = "coverage_gap";
  gap.Severity = "high";
  gap.Detail = "No readable receiver covers 2025-03-01T00:00:00Z to 2025-03-01T01:00:00Z";
  EXPECT_EQ(csvOf({eventFinding(), gap}),
            std::string(kHeader) +
                "developer_changed_production,high,QSYS/QAUD0001/42,2025-03-01T09:30:00.5+01:00,PRODLIB,ORDENT,*PGM,"
                "DEVJOE,Joe Dev,0123456789abcdef0123456789abcdef01234567,Developer changed production\n"
                "coverage_gap,high,,,,,,,,,No readable receiver covers 2025-03-01T00:00:00Z to 2025-03-01T01:00:00Z\n");
}

TEST(FindingsCsv, UtcTimeWithoutFraction) {
  audit::Finding f = eventFinding();
  f.Timestamp = base::Instant(1740817800, 0, cctz::utc_time_zone());
  EXPECT_NE(csvOf({f}).find(",2025-03-01T08:30:00Z,"), std::string::npos);
}

// Guard first, then quoting, on every column alike.
TEST(FindingsCsv, FormulaGuardAndQuotingInEveryColumn) {
  struct Case {
    std::string cell;
    std::string want;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-DEVJOE", "'-DEVJOE"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"@a,b", "\"'@a,b\""},
      // A tab gets the apostrophe and so no longer begins with white space.
      {"\tx", "'\tx"},
      {" leading space", "\" leading space\""},
      {"\rx", "\"\rx\""},
      {"\xC2\xA0nbsp", "\"\xC2\xA0nbsp\""},
      {"\xE3\x80\x80ideographic", "\"\xE3\x80\x80ideographic\""},
      {"\xE2\x80\xA9para", "\"\xE2\x80\xA9para\""},
      {"\xE2\x80\x8Bzero width is not space", "\xE2\x80\x8Bzero width is not space"},
      {"\xA0 invalid byte is not space", "\xA0 invalid byte is not space"},
      {"\\.", "\"\\.\""},
      {"\\.x", "\\.x"},
      {".\\", ".\\"},
      {"line1\nline2", "\"line1\nline2\""},
      {"cr\rlf\r\n", "\"cr\rlf\r\n\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"trailing space ", "trailing space "},
      {"x=1", "x=1"},
      {"'quoted", "'quoted"},
  };
  for (const auto& c : cases) {
    audit::Finding f;
    f.Kind = c.cell;
    f.Severity = c.cell;
    f.EventRef = c.cell;
    f.Object = {c.cell, c.cell, c.cell};
    f.Profile = c.cell;
    f.Person = c.cell;
    f.CommitRef = c.cell;
    f.Detail = c.cell;
    std::string row;
    for (int i = 0; i < 11; ++i) {
      if (i > 0) row += ',';
      if (i != 3) row += c.want;  // the unset timestamp stays empty
    }
    EXPECT_EQ(csvOf({f}), kHeader + row + "\n") << c.cell;
  }
}

TEST(CsvField, EmptyIsNothing) {
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(GuardCell(""), "");
}

}  // namespace
}  // namespace tallowmere::render
