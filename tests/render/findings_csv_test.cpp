#include "render/findings_csv.h"

#include <gtest/gtest.h>

#include <deque>

#include "base/zone.h"
#include "render/csv_cells.h"
#include "generated.h"
#include "support/zones.h"

// Records are built with designated initializers that name only the fields a
// case is about; the rest stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::render {
namespace {

constexpr const char* kHeader =
    "kind,severity,event_ref,timestamp,object_library,object_name,object_type,profile,person,commit_ref,detail\n";

const audit::Commit kCommit{.Hash = "0123456789abcdef0123456789abcdef01234567"};
// 2025-03-01T09:30:00.5 in Berlin (+01:00).
const base::Instant kAt(1740817800, 500000000, testing::Zone("Europe/Berlin"));

// A developer's change and its finding; the change lives as long as the
// test.
audit::Finding eventFinding(const base::Instant& at = kAt) {
  static std::deque<audit::AuditEvent> events;
  static std::deque<audit::EventResult> changes;
  const audit::AuditEvent& e = events.emplace_back(audit::AuditEvent{
      .Timestamp = at, .Sequence = "42", .Profile = "DEVJOE", .Object = {"PRODLIB", "ORDENT", "*PGM"},
      .ReceiverLibrary = "QSYS", .ReceiverName = "QAUD0001"});
  const audit::EventResult& change = changes.emplace_back(audit::EventResult{&e, "Joe Dev", &kCommit});
  return {"developer_changed_production", audit::Severity::High, audit::kRaisedDeveloper, &change};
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
  const audit::CoverageDetail detail{"No readable receiver covers 2025-03-01T00:00:00Z to 2025-03-01T01:00:00Z", {}};
  const audit::Finding gap{.Kind = "coverage_gap", .Coverage = &detail};
  EXPECT_EQ(csvOf({eventFinding(), gap}),
            std::string(kHeader) +
                "developer_changed_production,high,QSYS/QAUD0001/42,2025-03-01T09:30:00.5+01:00,PRODLIB,ORDENT,*PGM,"
                "DEVJOE,Joe Dev,0123456789abcdef0123456789abcdef01234567,A developer profile changed a production object\n"
                "coverage_gap,high,,,,,,,,,No readable receiver covers 2025-03-01T00:00:00Z to 2025-03-01T01:00:00Z\n");
}

TEST(FindingsCsv, UtcTimeWithoutFraction) {
  const audit::Finding f = eventFinding(base::Instant(1740817800, 0, cctz::utc_time_zone()));
  EXPECT_NE(csvOf({f}).find(",2025-03-01T08:30:00Z,"), std::string::npos);
}

// Guard first, then quoting, on every column that carries a text of the
// inputs alike: those of a change's finding, and the detail and object of a
// coverage finding.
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
    const audit::AuditEvent e{.Sequence = "1", .Profile = c.cell, .Object = {c.cell, c.cell, c.cell},
                              .ReceiverLibrary = "Q", .ReceiverName = "R"};
    const audit::Commit commit{.Hash = c.cell};
    const audit::EventResult change{&e, c.cell, &commit};
    const audit::CoverageDetail detail{c.cell, {c.cell, c.cell, c.cell}};
    const audit::Finding coverage{.Kind = c.cell, .Severity = audit::Severity::High, .Coverage = &detail};
    const std::string& w = c.want;
    EXPECT_EQ(csvOf({{c.cell, audit::Severity::Medium, audit::kRaisedUnknown, &change}, coverage}),
              kHeader + w + ",medium,Q/R/1,," + w + "," + w + "," + w + "," + w + "," + w + "," + w +
                  ",Profile is not assigned to a person or service in the configuration\n" + w + ",high,,," + w + "," +
                  w + "," + w + ",,,," + w + "\n")
        << c.cell;
  }
}

// One data cell as it reaches the file, without the comma or LF after it.
std::string cellOf(std::string_view cell) {
  std::string out;
  AppendCsvCell(out, cell, true);
  out.pop_back();
  return out;
}

// As the page's escaping: a byte that calls for quotes is found wherever it
// stands in a long field, and a long field without one is left as it is.
TEST(AppendCsvCell, FindsTheByteThatCallsForQuotesAnywhereInALongField) {
  for (std::size_t size = 1; size <= 49; ++size) {
    const std::string clean(size, 'a');
    EXPECT_EQ(cellOf(clean), clean);
    for (std::size_t at = 0; at < size; ++at) {
      for (const char c : {',', '\r', '\n', ';', '\'', '\0'}) {
        const std::string in = clean.substr(0, at) + c + clean.substr(at + 1);
        const bool quoted = c == ',' || c == '\r' || c == '\n';
        EXPECT_EQ(cellOf(in), quoted ? '"' + in + '"' : in) << size << " " << at << " " << int{c};
      }
      const std::string quote = clean.substr(0, at) + '"' + clean.substr(at + 1);
      EXPECT_EQ(cellOf(quote), '"' + clean.substr(0, at) + "\"\"" + clean.substr(at + 1) + '"') << size << " " << at;
    }
  }
}

TEST(AppendCsvCell, EmptyIsNothing) { EXPECT_EQ(cellOf(""), ""); }

}  // namespace
}  // namespace tallowmere::render
