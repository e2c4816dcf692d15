// Renders crafted reports through Generate and reads the page back line by
// line.
#include "render/page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "base/utf8.h"
#include "base/zone.h"
#include "generated.h"
#include "support/zones.h"
#include "render/report_css.h"

// Records are built with designated initializers that name only the fields a
// case is about; the rest stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::render {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t kMidnightParis = 1740783600;  // 2025-03-01T00:00:00+01:00
// Sixty-four characters is the length of a SHA-256 digest in hex. The footer prints the text it is
// given, so a made-up value is enough.
const std::string kHash(64, 'a');
const std::string kVersion = "0123456789abcdef0123456789abcdef01234567";

// Offsets count from midnight in Paris and may be negative or fractional: hour(-5) is 19:00 on 28
// February and hour(4.5) is 04:30. Fractions of a second are cut off. The zone puts a plus sign
// into each printed time, which the page has to escape.
base::Instant hour(double h) {
  const auto s = static_cast<std::int64_t>(h * 3600);
  return base::Instant(kMidnightParis + s, 0, testing::ParisZone());
}

// Event results keep the address of this commit, so it must outlive the reports. The exact row
// expectations contain the hash but not the email, so a page that began to print the address would
// fail them.
const audit::Commit kCommit{.Hash = "c0ffee0000000000000000000000000000000001", .AuthorEmail = "joe@example.com"};

// A ten-hour window with a gap over its third hour, one finding of each
// severity, and two applications of which the second had no changes.
audit::Report sampleReport() {
  audit::Report r;
  audit::Coverage& c = r.Coverage;
  c.ObservedAt = hour(10);
  c.Window = {hour(0), hour(10)};
  // The first receiver attaches five hours before the window opens and the second has no Detach,
  // which covers a range reaching outside the window and one still open.
  c.Receivers = {{.Library = "QSYS", .Name = "QAUD0001", .Status = "SAVED", .Attach = hour(-5), .Detach = hour(2)},
                 {.Library = "QSYS", .Name = "QAUD0002", .Status = "ATTACHED", .Attach = hour(3)}};
  // QAUDCTL stands last here, and ARLIB follows PRODLIB below, while the page is expected to list
  // both groups by name. The exact line checks therefore cover output order too.
  c.Sysvals = {{"QAUDLVL", "*CREATE *AUDLVL2"}, {"QAUDLVL2", "*DELETE *OBJMGT"}, {"QAUDCTL", "*AUDLVL *OBJAUD"}};
  c.Objects = {{{"PRODLIB", "ORDENT", "*PGM"}, "*CHANGE"}, {{"PRODLIB", "ORDFILE", "*FILE"}, "*NONE"}};
  c.Inventory = {{"PRODLIB", 2}, {"ARLIB", 0}};
  // Nothing in this fixture derives the gap from the receivers. The hole between Detach at hour 2
  // and Attach at hour 3, this interval and the first text in Missing are written separately and
  // have to be changed together.
  c.Gaps = {{hour(2), hour(3)}};
  c.UnauditedObjects = {{"PRODLIB", "ORDFILE", "*FILE"}};
  c.Levels = {{"*CREATE", true}, {"*DELETE", true}, {"*OBJMGT", true}, {"*SAVRST", false}};
  c.Missing = {"No readable receiver from 2025-03-01T02:00:00+01:00 to 2025-03-01T03:00:00+01:00",
               "QAUDLVL missing or unavailable: *SAVRST"};
  c.Complete = false;

  // Static because the event results below store addresses of these events; plain locals would be
  // gone once the function returns.
  static const audit::AuditEvent e1{.Type = "ZC", .Timestamp = hour(4.5), .Sequence = "1042", .Profile = "DEVJOE",
                                    .Object = {"PRODLIB", "ORDENT", "*PGM"}, .ReceiverLibrary = "QSYS",
                                    .ReceiverName = "QAUD0002"};
  static const audit::AuditEvent e2{.Type = "OM", .Timestamp = hour(5), .Sequence = "1043", .Profile = "QSECOFR",
                                    .Object = {"PRODLIB", "NEWPGM", "*PGM"},
                                    .PreviousObject = {"PRODLIB", "OLDPGM", "*PGM"}, .ReceiverLibrary = "QSYS",
                                    .ReceiverName = "QAUD0002"};
  r.Sections = {{"Order entry", {{&e1, "Joe Dev", &kCommit}, {&e2, "Unresolved: QSECOFR", nullptr}}},
                {"Receivables", {}}};
  // Findings point into the report's own Events and CoverageDetails, so both are filled before the
  // findings and must not grow or be replaced while those pointers are in use. In a copied report
  // the findings still point into the report it was copied from.
  const std::vector<audit::EventResult>& changes = r.Sections[0].Events;
  r.CoverageDetails = {{c.Missing[0], {}}};
  r.Findings = {
      {.Kind = "coverage_gap", .Severity = audit::Severity::High, .Coverage = &r.CoverageDetails[0]},
      {.Kind = "developer_changed_production", .Severity = audit::Severity::High, .Raised = audit::kRaisedDeveloper,
       .Change = &changes[0]},
      {.Kind = "unknown_profile", .Severity = audit::Severity::Medium, .Raised = audit::kRaisedUnknown,
       .Change = &changes[1]},
  };
  r.Verdict = "Incomplete coverage — not assessable; recorded changes are not a complete audit";
  // Set by hand to match the two events in the first section; adding an event there means raising
  // this number as well.
  r.EventCount = 2;
  r.GitEnabled = true;
  return r;
}

const std::map<std::string, std::string> kMeta = {
    {"system_name", "PROD1"}, {"release", "7.5"}, {"ptf_level", "SF99750 24"}};

// The page as a run writes it, with the input hash and version given.
std::string render(const audit::Report& r, const std::map<std::string, std::string>& meta = kMeta,
                   const std::string& version = kVersion, const std::string& inputHash = kHash,
                   const base::RunPlan& plan = base::kRunPlan) {
  // The plan is passed on unchanged, so a case can vary how the work is split while the report,
  // metadata, version and hash stay equal. Of the generated outputs only the page is returned.
  return testing::GenerateInMemory(r, {.metadata = meta, .version = version, .inputs = {inputHash, ""}, .plan = plan})
      ["report.html"];
}

// The page's lines with the style sheet taken out, which alone may span lines.
std::vector<std::string> lines(std::string page) {
  const std::string_view css = reportCss();
  const auto at = page.find(css);
  // ASSERT macros need a function returning void, so a missing sheet is recorded with EXPECT and
  // the erase is guarded separately. Erasing at npos would throw.
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) page.erase(at, css.size());
  EXPECT_EQ(page.back(), '\n');
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t nl; (nl = page.find('\n', from)) != std::string::npos; from = nl + 1) {
    out.push_back(page.substr(from, nl - from));
  }
  // Text after the last newline would never reach the result, so this check makes sure that
  // nothing was left over.
  EXPECT_EQ(from, page.size());
  return out;
}

TEST(RenderPage, SeventeenLinesBlockByBlock) {
  const auto l = lines(render(sampleReport()));
  // Fatal on purpose: the checks below index up to l[16] and would read past the end of a shorter
  // page.
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[0], "<!doctype html>");
  // The style element looks empty only because lines() has cut the sheet out of it.
  EXPECT_EQ(l[1],
            R"(<html lang="en"><head><meta charset="utf-8"><meta name="viewport" )"
            R"(content="width=device-width,initial-scale=1"><title>tallowmere — production change audit</title>)"
            "<style></style></head>");
  EXPECT_EQ(l[2], R"(<body><a class="skip" href="#coverage">Skip to coverage</a><main class="frame">)"
                  R"(<article class="sheet">)");
  // The release entry joins two metadata values, 7.5 and SF99750 24, with a middle dot. Plus signs
  // in the times are expected as the numeric reference 43, while the arrow and the dot stay plain
  // UTF-8.
  EXPECT_EQ(l[3],
            R"(<header class="rep-head"><div><div class="brand">tallowmere</div><h1>Production change audit</h1>)"
            R"(<p>Local evidence. Coverage before conclusions.</p></div><dl class="meta"><dt>System</dt><dd>PROD1</dd>)"
            "<dt>Release</dt><dd>7.5 · SF99750 24</dd><dt>Window</dt><dd>2025-03-01T00:00:00&#43;01:00 → "
            "2025-03-01T10:00:00&#43;01:00 (exclusive)</dd><dt>Observed</dt><dd>2025-03-01T10:00:00&#43;01:00</dd>"
            "<dt>Tool</dt><dd>" + kVersion + "</dd></dl></header>");
  // The status class is bad because Complete is false; the heading is the report's Verdict text,
  // carried over unchanged.
  EXPECT_EQ(l[4],
            R"(<div class="verdict bad" role="status"><span class="status-icon" aria-hidden="true">)"
            R"(<svg viewBox="0 0 24 24"><path d="M12 3 2 21h20L12 3Z" fill="none" stroke="currentColor" )"
            R"(stroke-width="2"/><path d="M12 9v6m0 2v2" fill="none" stroke="currentColor" stroke-width="2"/>)"
            "</svg></span><div><h2>Incomplete coverage — not assessable; recorded changes are not a complete "
            "audit</h2><p>Receiver availability and current audit settings are checked below. Current settings do "
            "not establish historical continuity. Nothing here certifies compliance.</p></div></div>");
  // The two high findings are the coverage gap and the developer change; the unknown profile is
  // the medium one. A coverage finding is counted like the others, though no change stands behind
  // it.
  EXPECT_EQ(l[5], R"(<ul class="stats" aria-label="Summary counts">)"
                  R"(<li class="stat"><strong>2</strong><span>recorded production changes</span></li>)"
                  R"(<li class="stat is-bad"><strong>2</strong><span>high findings</span></li>)"
                  R"(<li class="stat is-warn"><strong>1</strong><span>medium findings</span></li>)"
                  R"(<li class="stat cyan"><strong>1</strong><span>receiver gaps</span></li></ul>)");
  EXPECT_EQ(l[6], R"(<section class="sec" id="coverage"><h2><span class="n">01</span> Coverage</h2>)"
                  R"(<p class="lede">Incomplete coverage means changes may be invisible. No changes are counted as )"
                  "compliant. Audit-setting and inventory observations are snapshots at extraction time.</p>");
  // The drawing is 100 units wide, so percentages serve directly as x and width. The gap runs from
  // hour 2 to hour 3 of ten, giving x 20 and width 10, with covered bars of 20 and 70 around it.
  EXPECT_EQ(l[7],
            R"(<div class="cov"><div class="cov-grid"><div><h3>QAUDJRN receivers</h3><svg class="timeline" )"
            R"(viewBox="0 0 100 10" preserveAspectRatio="none" role="img" aria-label="2 receivers; 1 gaps. )"
            R"(Exact intervals listed below."><defs><pattern id="gap-hatch" width="3" height="3" )"
            R"~(patternUnits="userSpaceOnUse" patternTransform="rotate(45)"><rect width="3" height="3" )~"
            R"(fill="#fee2e2"/><path d="M0 0v3" stroke="#991b1b" stroke-width="1"/></pattern></defs>)"
            R"(<rect class="covered" x="0" y="0" width="20" height="10"/>)"
            R"(<rect class="gap" x="20" y="0" width="10" height="10"/>)"
            R"(<rect class="covered" x="30" y="0" width="70" height="10"/></svg>)");
  // The wording does not switch to a singular, so one gap still reads "1 gaps" here and in the
  // label of the drawing.
  EXPECT_EQ(l[8], R"(<p>2 receivers · 1 gaps</p><ul class="gap-list"><li>Gap: 2025-03-01T02:00:00&#43;01:00 → )"
                  "2025-03-01T03:00:00&#43;01:00</li></ul></div>");
  // Chips follow the order of Levels, and one whose Set is false becomes a missing chip. The
  // trailing space in the class of the other chips is part of the exact output. The audit values
  // come after the chips, by name and not in fixture order.
  EXPECT_EQ(l[9], R"(<div><h3>System audit values</h3><ul class="chips"><li class="chip ">✓ *CREATE</li>)"
                  R"(<li class="chip ">✓ *DELETE</li><li class="chip ">✓ *OBJMGT</li>)"
                  R"(<li class="chip miss">■ Missing: *SAVRST</li></ul><p><code>QAUDCTL = *AUDLVL *OBJAUD</code></p>)"
                  "<p><code>QAUDLVL = *CREATE *AUDLVL2</code></p><p><code>QAUDLVL2 = *DELETE *OBJMGT</code></p></div>");
  // ARLIB comes before PRODLIB and keeps its line although it expects 0 objects, so an empty
  // library is not dropped.
  EXPECT_EQ(l[10], "<div><h3>Object auditing</h3><p>2 inventory rows<br>1 unaudited or unavailable objects</p>"
                   "<p><code>ARLIB</code>: 0 objects expected</p><p><code>PRODLIB</code>: 2 objects expected</p>"
                   "</div></div>");
  EXPECT_EQ(l[11], "<h3>Missing coverage evidence</h3><ul><li>No readable receiver from 2025-03-01T02:00:00&#43;01:00 "
                   "to 2025-03-01T03:00:00&#43;01:00</li><li>QAUDLVL missing or unavailable: *SAVRST</li></ul>");
  // Receiver times are printed as recorded and not cut to the window, so the first starts on the
  // previous day. The absent Detach of the second is shown as words.
  EXPECT_EQ(l[12], R"(<h3>Receiver evidence</h3><ul><li class="mono">QSYS/QAUD0001 · SAVED · )"
                   "2025-02-28T19:00:00&#43;01:00 → 2025-03-01T02:00:00&#43;01:00</li>"
                   R"(<li class="mono">QSYS/QAUD0002 · ATTACHED · 2025-03-01T03:00:00&#43;01:00 → currently )"
                   "attached</li></ul></div></section>");
  // The coverage row shows what the fixed separators leave when their values are empty: a slash, a
  // space and two line breaks. The detail text comes from the coverage record in that row and from
  // the Raised reason in the other two. A commit line appears only for the change that has a
  // commit, so the unknown-profile row ends after its journal reference.
  EXPECT_EQ(l[13],
            R"(<section class="sec" id="findings"><h2><span class="n">02</span> Findings</h2><div class="tbl-wrap">)"
            R"(<table class="stack-table"><caption>3 findings · severity, then time</caption><thead><tr>)"
            R"(<th scope="col">Severity</th><th scope="col">Finding</th><th scope="col">Object / profile</th>)"
            R"(<th scope="col">Evidence</th></tr></thead><tbody>)"
            // A coverage finding: no object, profile, person, time or event.
            R"(<tr><td data-l="Severity"><span class="sev high"><svg viewBox="0 0 10 10" aria-hidden="true" )"
            R"(fill="currentColor"><path d="M5 0 10 10H0Z"/></svg>high</span></td><td data-l="Finding">)"
            R"(<span class="finding-title">Coverage gap</span><span class="finding-detail">No readable receiver )"
            R"(from 2025-03-01T02:00:00&#43;01:00 to 2025-03-01T03:00:00&#43;01:00</span></td>)"
            R"(<td data-l="Object" class="mono">/ <br><br></td><td data-l="Evidence" class="mono"></td></tr>)"
            R"(<tr><td data-l="Severity"><span class="sev high"><svg viewBox="0 0 10 10" aria-hidden="true" )"
            R"(fill="currentColor"><path d="M5 0 10 10H0Z"/></svg>high</span></td><td data-l="Finding">)"
            R"(<span class="finding-title">Developer changed production</span><span class="finding-detail">)"
            R"(A developer profile changed a production object</span></td><td data-l="Object" class="mono">)"
            R"(PRODLIB/ORDENT *PGM<br>)"
            R"(DEVJOE<br>Joe Dev</td><td data-l="Evidence" class="mono">2025-03-01T04:30:00&#43;01:00<br>)"
            R"(QSYS/QAUD0002/1042<br>Commit c0ffee0000000000000000000000000000000001</td></tr>)"
            R"(<tr><td data-l="Severity"><span class="sev medium"><svg viewBox="0 0 10 10" aria-hidden="true" )"
            R"(fill="currentColor"><path d="m5 0 5 5-5 5-5-5Z"/></svg>medium</span></td><td data-l="Finding">)"
            R"(<span class="finding-title">Unknown profile</span><span class="finding-detail">Profile is not )"
            R"(assigned to a person or service in the configuration)"
            R"(</span></td><td data-l="Object" class="mono">PRODLIB/NEWPGM *PGM<br>QSECOFR<br>Unresolved: )"
            R"(QSECOFR</td><td data-l="Evidence" class="mono">2025-03-01T05:00:00&#43;01:00<br>QSYS/QAUD0002/1043)"
            R"(</td></tr></tbody></table></div></section>)");
  // All applications share this one line and the same number 03, which keeps the page at seventeen
  // lines however many there are. The rename carries an extra From line with the previous object,
  // a change with a null commit says that no source correlation exists, and an application without
  // events gets a panel in place of a table.
  EXPECT_EQ(l[14],
            R"(<section class="sec"><h2><span class="n">03</span> Production changes · Order entry</h2>)"
            R"(<div class="tbl-wrap"><table class="stack-table"><caption>2 recorded changes · complete recorded )"
            R"(set, not just findings</caption><thead><tr><th scope="col">Time / type</th><th scope="col">Object)"
            R"(</th><th scope="col">Who</th><th scope="col">Source / journal reference</th></tr></thead><tbody>)"
            R"(<tr><td data-l="When" class="mono">2025-03-01T04:30:00&#43;01:00<br>ZC</td><td data-l="Object" )"
            R"(class="mono">PRODLIB/ORDENT *PGM</td><td data-l="Who">Joe Dev<br><code>DEVJOE</code></td>)"
            R"(<td data-l="Evidence" class="mono">c0ffee0000000000000000000000000000000001<br>QSYS/QAUD0002/1042)"
            R"(</td></tr><tr><td data-l="When" class="mono">2025-03-01T05:00:00&#43;01:00<br>OM</td>)"
            R"(<td data-l="Object" class="mono">PRODLIB/NEWPGM *PGM<br>From PRODLIB/OLDPGM</td><td data-l="Who">)"
            R"(Unresolved: QSECOFR<br><code>QSECOFR</code></td><td data-l="Evidence" class="mono">No source )"
            R"(correlation<br>QSYS/QAUD0002/1043</td></tr></tbody></table></div></section>)"
            R"(<section class="sec"><h2><span class="n">03</span> Production changes · Receivables</h2>)"
            R"(<div class="panel">No recorded changes for this application. Check coverage before interpreting )"
            R"(an empty set.</div></section>)");
  // The wording on Git depends on GitEnabled, which the fixture sets to true; the case with
  // complete coverage below checks the other wording. The version shows up both here and in the
  // page header.
  EXPECT_EQ(l[15], R"(<footer class="foot"><p>Generated offline by tallowmere )" + kVersion +
                       ". No network calls. Git correlation: local history only; commit timestamps are not approval "
                       R"(evidence.</p><p class="mono">Input SHA-256: )" + kHash +
                       "<br>See manifest.json for input/output hashes. The manifest is not a digital signature or "
                       "tamper-proof ledger.</p></footer>");
  EXPECT_EQ(l[16], "</article></main></body></html>");
}

TEST(RenderPage, CarriesTheStyleSheetVerbatimInItsStyleElement) {
  const std::string page = render(sampleReport());
  const std::string_view css = reportCss();
  ASSERT_FALSE(css.empty());
  // The tags are part of the searched text, so the sheet has to fill its element exactly, with
  // nothing added or escaped.
  EXPECT_NE(page.find("<style>" + std::string(css) + "</style>"), std::string::npos);
  // The sheet must not be able to end its own element early.
  std::string lower(css);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char may hold for non-ASCII bytes. Lowering the text first makes the
  // search independent of case.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  // Stricter than HTML requires: a closing style tag is what would end the element, but the test
  // refuses the start of any closing tag.
  EXPECT_EQ(lower.find("</"), std::string::npos);
  EXPECT_EQ(lower.find("<!--"), std::string::npos);
  // The adaptive and print rules that a reader of the page relies on.
  for (const char* rule : {"container-type: inline-size", "@container (max-width: 760px)",
                           "@container (max-width: 480px)", "@media (max-width: 600px)",
                           "@media (prefers-reduced-motion: reduce)", "@media print", "content: attr(data-l)",
                           "display: table-header-group", "break-inside: avoid", "print-color-adjust: exact",
                           "fill: url(#gap-hatch)", "content-visibility: auto"}) {
    // Each rule is matched as literal text, so reformatting the sheet, even by a space after a
    // colon, fails here. The streamed text names the rule that was not found.
    EXPECT_NE(css.find(rule), std::string_view::npos) << rule;
  }
}

TEST(RenderPage, CompleteCoverageWithoutFindingsIsOk) {
  audit::Report r = sampleReport();
  r.Coverage.Gaps.clear();
  r.Coverage.Missing.clear();
  r.Coverage.UnauditedObjects.clear();
  r.Coverage.Receivers.clear();
  r.Coverage.Sysvals.clear();
  // The levels stay in the list and are only switched off, so their chips turn to missing while
  // the verdict is still ok. The status therefore comes from Complete and the findings, not from
  // the chips.
  for (audit::AuditLevel& level : r.Coverage.Levels) level.Set = false;
  r.Coverage.Inventory.clear();
  r.Coverage.Complete = true;
  r.Findings.clear();
  r.Sections.clear();
  r.GitEnabled = false;
  // With an empty metadata map the values print as empty text, and the separator inside the
  // release entry remains.
  const auto l = lines(render(r, {}));
  ASSERT_EQ(l.size(), 17u);
  EXPECT_THAT(l[3], HasSubstr("<dt>System</dt><dd></dd><dt>Release</dt><dd> · </dd>"));
  EXPECT_THAT(l[4], HasSubstr(R"(<div class="verdict ok" role="status">)"));
  EXPECT_THAT(l[7], HasSubstr(R"(aria-label="0 receivers; 0 gaps. Exact intervals listed below.")"));
  // The window is still ten hours long, so without gaps a single covered bar fills all 100 units,
  // even though no receivers are listed.
  EXPECT_THAT(l[7], HasSubstr(R"(</defs><rect class="covered" x="0" y="0" width="100" height="10"/></svg>)"));
  EXPECT_THAT(l[8], HasSubstr(R"(<p>0 receivers · 0 gaps</p><ul class="gap-list"></ul>)"));
  EXPECT_THAT(l[9], HasSubstr(R"(<li class="chip miss">■ Missing: *CREATE</li>)"));
  // A block with nothing to show still leaves its line, here and at l[14]. That is why the count
  // stays at seventeen and the other indexes do not shift.
  EXPECT_EQ(l[11], "");
  EXPECT_EQ(l[12], "<h3>Receiver evidence</h3><ul><li>No receivers supplied.</li></ul></div></section>");
  EXPECT_EQ(l[13],
            R"(<section class="sec" id="findings"><h2><span class="n">02</span> Findings</h2><div class="panel">)"
            "<h3>No findings in the recorded evidence</h3><p>No configured rule raised a finding. This is not an "
            "approval or compliance certificate.</p><p>Expecting changes? Check <code>production_libraries</code> "
            "and the extraction window.</p></div></section>");
  EXPECT_EQ(l[14], "");
  EXPECT_THAT(l[15], HasSubstr("No network calls. Git correlation: not requested.</p>"));
}

TEST(RenderPage, StatusAndEmptyFindingPanelFollowCoverage) {
  audit::Report r = sampleReport();
  // Only the flag changes: the gap, the missing evidence and the three findings all stay. The
  // result is warn, so a listed gap does not by itself make the status bad.
  r.Coverage.Complete = true;
  EXPECT_THAT(lines(render(r))[4], HasSubstr(R"(<div class="verdict warn" role="status">)"));
  r.Coverage.Complete = false;
  // The reverse case: no findings, but incomplete coverage. The status is bad, and the empty panel
  // must warn about the coverage instead of giving the advice shown when coverage is complete.
  r.Findings.clear();
  const auto l = lines(render(r));
  EXPECT_THAT(l[4], HasSubstr(R"(<div class="verdict bad" role="status">)"));
  EXPECT_THAT(l[13], HasSubstr("<p>Coverage is incomplete. An empty finding set cannot establish that nothing "
                               "happened.</p>"));
}

TEST(RenderPage, ThreeSecondWindowBarsAreUnrounded) {
  audit::Report r = sampleReport();
  const base::Instant start(kMidnightParis, 0, testing::ParisZone());
  const base::Instant second(kMidnightParis + 1, 0, testing::ParisZone());
  const base::Instant third(kMidnightParis + 2, 0, testing::ParisZone());
  r.Coverage.Window = {start, base::Instant(kMidnightParis + 3, 0, testing::ParisZone())};
  r.Coverage.Gaps = {{second, third}};
  // One second of three is 1 * 100 / 3, printed as 33.333333333333336. The last bar is 100 -
  // 66.66666666666667, which comes out as 33.33333333333333, so its final digits differ from the
  // other two. Rounding, or another order of operations, would change these strings.
  EXPECT_THAT(lines(render(r))[7],
              HasSubstr(R"(<rect class="covered" x="0" y="0" width="33.333333333333336" height="10"/>)"
                        R"(<rect class="gap" x="33.333333333333336" y="0" width="33.333333333333336" height="10"/>)"
                        R"(<rect class="covered" x="66.66666666666667" y="0" width="33.33333333333333" )"
                        R"(height="10"/></svg>)"));
}

// Puts one text into every value the page shows from the inputs.
audit::Report withEveryText(const std::string& v) {
  audit::Report r = sampleReport();
  audit::Coverage& c = r.Coverage;
  // The attach and detach times keep their fixture values, since they are instants and cannot
  // carry the text.
  c.Receivers[0] = {v, v, v, hour(-5), hour(2)};
  c.Sysvals = {{v, v}, {"QAUDLVL", v}};
  c.Inventory = {{v, 1}};
  c.Missing = {v};
  // What the findings and changes point at lives as long as the test.
  static std::deque<std::string> kinds;
  // A deque keeps references to its elements valid while it grows at the end, so addresses taken
  // in earlier calls survive later ones. A vector could move its elements and leave the reports
  // pointing at freed memory.
  static std::deque<audit::AuditEvent> events;
  static std::deque<audit::Commit> commits;
  // The leading k gives the title a letter to capitalise, so the text that follows can be checked
  // behind a capital K. All findings share this one stored string.
  const std::string_view kind = kinds.emplace_back("k" + v);
  for (audit::Finding& f : r.Findings) f.Kind = kind;
  // Elements are overwritten in place, so the coverage finding, which holds a pointer to one of
  // them, sees the new text without being touched.
  for (audit::CoverageDetail& d : r.CoverageDetails) d = {v, {v, v, v}};
  r.Sections[1].Name = v;
  for (audit::EventResult& er : r.Sections[0].Events) {
    // Works on a copy, because the fixture's events are static constants shared by every sample
    // report.
    audit::AuditEvent& e = events.emplace_back(*er.Event);
    e.Type = e.Sequence = e.Profile = e.ReceiverLibrary = e.ReceiverName = v;
    e.Object = e.PreviousObject = {v, v, v};
    er.Event = &e;
    er.Person = v;
    // Each change gets a commit here, including the one that had none, so the text also reaches
    // the place where a hash is printed.
    er.Commit = &commits.emplace_back(audit::Commit{.Hash = v});
  }
  r.Verdict = v;
  return r;
}

// On two threads the rows are cut into pieces by weight; the page must not
// show where. The cuts fall inside the findings, exactly between findings and
// changes, inside the changes, past empty applications, and in pages with no
// findings or no rows at all; the pieces are fewer than the threads, a row
// each (every row heavier than a piece), or a few rows each, held one at a
// time or several.
TEST(RenderPage, CutIntoPiecesItIsTheSamePage) {
  // Must outlive each case's report: the findings copied from it below point into its Sections,
  // and those pointers stay valid after the copy's own sections are cleared.
  const audit::Report base = sampleReport();
  // Declared outside the loop and only appended to, so event addresses held by the reports stay
  // valid for the whole test.
  std::deque<audit::AuditEvent> events;
  struct Case {
    const char* name;
    std::size_t findings;
    std::vector<std::size_t> changes;  // per application
  };
  // A finding row counts 640 bytes and a change row 400: 5 findings and 8
  // changes put the cut exactly between them.
  const std::vector<Case> cases = {
      {"cut among findings", 12, {1, 0, 2}},
      {"cut between findings and changes", 5, {8}},
      {"cut among changes, empty applications around", 1, {0, 7, 0, 5, 0}},
      {"no findings", 0, {3, 0, 4}},
      {"one finding, no changes", 1, {0, 0}},
      {"no rows at all", 0, {0}},
  };
  // The weights behind the cases: 5 * 640 and 8 * 400 are both 3200 bytes, so the middle lies
  // exactly between the two groups. Twelve findings and three changes weigh 7680 + 1200 = 8880,
  // whose middle, 4440, falls inside the seventh finding. New cases need the same arithmetic to
  // hit the place they are named for.
  for (const Case& c : cases) {
    audit::Report r = base;
    r.Findings.clear();
    for (std::size_t i = 0; i < c.findings; ++i) {
      // Alternates between the developer and the unknown-profile finding, skipping index 0, the
      // coverage finding.
      r.Findings.push_back(base.Findings[1 + i % 2]);
    }
    r.Sections.clear();
    for (std::size_t a = 0; a < c.changes.size(); ++a) {
      audit::Section s{"App " + std::to_string(a), {}};
      for (std::size_t i = 0; i < c.changes[a]; ++i) {
        audit::EventResult er = base.Sections[0].Events[i % 2];
        er.Event = &events.emplace_back(*er.Event);
        // Gives each change row its own number, such as 102 for the third row of the second
        // application, so a lost, repeated or swapped row alters the page. The numbers stay
        // distinct while an application has at most 100 changes.
        events.back().Sequence = std::to_string(100 * a + i);
        s.Events.push_back(er);
      }
      r.Sections.push_back(s);
    }
    // No report has this many rows, so this page is made without a second thread and serves as the
    // reference for the others.
    const std::string one = render(r, kMeta, kVersion, kHash, {.rowsForASecondThread = SIZE_MAX});
    EXPECT_EQ(one, render(r)) << c.name;
    // Spelling out the pair type on the first entry settles the element type for the braced
    // entries after it. A limit of 1500 bytes is more than two finding rows, 1280, and more than
    // three change rows, 1200.
    for (const auto& [pieceBytes, ahead] : {std::pair<std::size_t, std::size_t>{base::kRunPlan.pagePieceBytes, 4},
                                           {1, 4}, {1, 1}, {1500, 2}}) {
      // A threshold of zero lets reports of a few rows use the second thread, which a usual
      // threshold might keep on one.
      base::RunPlan plan{.rowsForASecondThread = 0};
      plan.pagePieceBytes = pieceBytes;
      plan.pagePiecesAhead = ahead;
      EXPECT_EQ(render(r, kMeta, kVersion, kHash, plan), one)
          << c.name << ", pieces of " << pieceBytes << " bytes, " << ahead << " ahead";
    }
  }
}

TEST(RenderPage, HostileValuesStayText) {
  // The NUL is added with an explicit length because a plain literal would end at it. The three
  // bytes after it are not valid UTF-8 in any combination here, and the existing entity shows
  // whether an ampersand is escaped again.
  const std::string hostile = std::string("\"><script>alert('x')</script><img src=x onerror=alert(1)> +1 &amp; ") +
                              std::string("\0", 1) + "\xFF\xC0\xAF" + "\n";
  const std::map<std::string, std::string> meta = {{"system_name", hostile}, {"release", hostile}};
  const std::string bad = render(withEveryText(hostile), meta, hostile, hostile);
  // The same report with a harmless text in the same places. Both pages then have the same rows
  // and elements, so any difference in markup characters must come from the inserted text.
  const std::string plain = render(withEveryText("v"), {{"system_name", "v"}, {"release", "v"}}, "v", "v");

  // The same elements and attributes: every markup character the page holds
  // is one of its own.
  for (const char ch : {'<', '>', '"', '\''}) {
    // Comparing totals finds an unescaped character anywhere in the page, also in places the
    // substring checks below do not name.
    EXPECT_EQ(std::count(bad.begin(), bad.end(), ch), std::count(plain.begin(), plain.end(), ch)) << ch;
  }
  EXPECT_THAT(bad, Not(HasSubstr("<script")));
  EXPECT_THAT(bad, Not(HasSubstr("<img")));
  // The four replacement characters stand for the NUL and the three invalid bytes, one for each
  // byte. The ampersand of the existing entity is escaped once more, so the reader sees the input
  // as it was typed, and the newline passes through unchanged.
  EXPECT_THAT(bad, HasSubstr("<dd>&#34;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;img src=x "
                             "onerror=alert(1)&gt; &#43;1 &amp;amp; \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"));
  EXPECT_THAT(bad, HasSubstr(R"(<span class="finding-title">K&#34;&gt;&lt;script&gt;)"));
  EXPECT_EQ(bad.find('\0'), std::string::npos);
  std::string withoutCss = bad;
  // The sheet is copied in verbatim and may use plus signs of its own, so it is removed before the
  // search.
  withoutCss.erase(withoutCss.find(reportCss()), reportCss().size());
  EXPECT_EQ(withoutCss.find('+'), std::string::npos) << "every inserted plus sign is written as &#43;";

  // Valid UTF-8 throughout, whatever the inputs held.
  for (std::string_view s = bad; !s.empty();) {
    // Walks the page rune by rune and stops at the first invalid one. The reported offset is the
    // page size minus what is still unread.
    const auto r = base::DecodeRune(s);
    ASSERT_TRUE(r.valid) << "invalid UTF-8 at byte " << bad.size() - s.size();
    s.remove_prefix(r.size);
  }
}

}  // namespace
}  // namespace tallowmere::render
