/*
 * Runs Generate into memory on small hand-built reports and compares summary.json, manifest.json
 * and the header row of findings.csv with exact expected texts. sampleReport supplies a valid
 * one-day window that a case then changes, and generateOk runs it with fixed metadata, version and
 * input digests and hands back the files by name. The manifest cases work out the expected hashes
 * from the returned bytes themselves; where the sha256sum tool is installed, one more case checks
 * them against it.
 */
#include "render/generate.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "base/digest.h"
#include "base/zone.h"
#include "generated.h"
#include "support/temp_dir.h"
#include "support/zones.h"
#include "render/summary.h"

// Records are built with designated initializers that name only the fields a
// case is about; the rest stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::render {
namespace {

const cctz::time_zone kUtc = cctz::utc_time_zone();
constexpr const char* kHead = "0123456789abcdef0123456789abcdef01234567";

// The window is 1740873600 - 1740787200 = 86400 seconds, the window_seconds the summary cases
// expect. ObservedAt lies 100 seconds after its end.
audit::Report sampleReport() {
  audit::Report r;
  r.Coverage.Window = {base::Instant(1740787200, 0, kUtc), base::Instant(1740873600, 0, kUtc)};
  r.Coverage.ObservedAt = base::Instant(1740873700, 0, kUtc);
  r.Coverage.Complete = true;
  r.Verdict = "Coverage complete.";
  return r;
}

// A change of one type; its event lives as long as the test.
audit::EventResult eventOf(const std::string& type) {
  // An EventResult holds a pointer to its event. The static deque outlives this call, and
  // emplace_back on a deque leaves references to earlier elements valid, where a growing vector
  // would move them.
  static std::deque<audit::AuditEvent> events;
  const audit::AuditEvent& e =
      events.emplace_back(audit::AuditEvent{.Type = type, .Timestamp = base::Instant(1740790000, 0, kUtc), .Sequence = "1"});
  return {&e, "Joe"};
}

const std::map<std::string, std::string> kMetadata = {{"release", "7.5"}, {"system_name", "PROD1"},
                                                      {"ptf_level", "SF99950"}};

using FileMap = std::map<std::string, std::string>;

// A failed run is reported here without ending the test, and the files come back anyway; a later
// at() on a missing name then throws. An empty gitHead stands for a run without a repository.
FileMap generateOk(const audit::Report& r, std::string_view gitHead = "") {
  const testing::Generated made = testing::GenerateInMemory(
      r, {.metadata = kMetadata,
          .version = "f00d",
          .inputs = {base::digest("extract bytes\n"), base::digest("config bytes\n")},
          .gitHead = std::string(gitHead)});
  EXPECT_TRUE(made.status.ok()) << (made.status.ok() ? "" : made.status.error());
  return made.files;
}

// For cases that care only whether Generate accepts the report; the other arguments keep their
// defaults.
base::Status statusOf(const audit::Report& r) { return testing::GenerateInMemory(r).status; }

TEST(Generate, RefusesAnEmptyOrReversedWindow) {
  audit::Report r = sampleReport();
  // The same instant in another zone: the window is still empty, so the comparison must go by the
  // instant and not by the local time.
  r.Coverage.Window.End = r.Coverage.Window.Start.In(testing::Zone("Europe/Berlin"));
  auto same = statusOf(r);
  ASSERT_FALSE(same.ok());
  EXPECT_EQ(same.error(), "invalid report window");

  // One second back plus 999999999 nanoseconds is one nanosecond before the start, so a check that
  // ignored the fraction's sign or carry would show here.
  r.Coverage.Window.End = base::Instant(r.Coverage.Window.Start.unixSeconds() - 1, 999999999, kUtc);
  auto reversed = statusOf(r);
  ASSERT_FALSE(reversed.ok());
  EXPECT_EQ(reversed.error(), "invalid report window");

  // One nanosecond is the shortest window that is accepted.
  r.Coverage.Window.End = base::Instant(r.Coverage.Window.Start.unixSeconds(), 1, kUtc);
  EXPECT_TRUE(statusOf(r).ok());
}

TEST(Generate, SummaryWithoutEventsOrFindings) {
  const FileMap files = generateOk(sampleReport());
  ASSERT_EQ(files.size(), 4U);
  // The header row is written even when there are no findings.
  EXPECT_EQ(files.at("findings.csv"),
            "kind,severity,event_ref,timestamp,object_library,object_name,object_type,profile,person,commit_ref,"
            "detail\n");
  EXPECT_EQ(files.at("summary.json"),
            "{\n"
            "  \"events_per_kind\": {},\n"
            "  \"findings_per_kind\": {},\n"
            "  \"coverage_complete\": true,\n"
            "  \"window_seconds\": 86400,\n"
            "  \"release\": \"7.5\"\n"
            "}\n");
}

TEST(Generate, SummaryCountsSectionEventsAndFindingKinds) {
  audit::Report r = sampleReport();
  r.Coverage.Complete = false;
  // The window is now 86399.9 seconds long. The summary must say 86399: the fraction is dropped,
  // not rounded.
  r.Coverage.Window.End = base::Instant(r.Coverage.Window.Start.unixSeconds() + 86399, 900000000, kUtc);
  // Kinds are counted across sections and listed by name, not by first appearance: ZC comes first
  // here but last in the summary. The empty section adds nothing.
  r.Sections = {{"Orders", {eventOf("ZC"), eventOf("CO"), eventOf("ZC")}}, {"Empty", {}}, {"Billing", {eventOf("OM")}}};
  // Set by hand to agree with the sections: 3 + 0 + 1 events.
  r.EventCount = 4;
  // The findings keep the address of this detail, so it has to live until generateOk has returned.
  const audit::CoverageDetail detail{"gap", {}};
  const audit::Finding gap{.Kind = "coverage_gap", .Coverage = &detail};
  audit::Finding unknown = gap;
  unknown.Kind = "unknown_profile";
  unknown.Severity = audit::Severity::Medium;
  r.Findings = {gap, unknown, gap};
  EXPECT_EQ(generateOk(r).at("summary.json"),
            "{\n"
            "  \"events_per_kind\": {\n"
            "    \"CO\": 1,\n"
            "    \"OM\": 1,\n"
            "    \"ZC\": 2\n"
            "  },\n"
            "  \"findings_per_kind\": {\n"
            "    \"coverage_gap\": 2,\n"
            "    \"unknown_profile\": 1\n"
            "  },\n"
            "  \"coverage_complete\": false,\n"
            "  \"window_seconds\": 86399,\n"
            "  \"release\": \"7.5\"\n"
            "}\n");
}

// The match is on the whole text: a blank on either side, a longer version or another separator
// gives "unknown", and so does metadata without a release.
TEST(SummaryRelease, OnlyTheThreeExactReleases) {
  for (const char* known : {"7.4", "7.5", "7.6"}) EXPECT_EQ(SummaryRelease({{"release", known}}), known);
  for (const char* other : {"7.3", "7.5.0", "V7R5M0", " 7.5", "7.5 ", "", "7.7", "7,5"}) {
    EXPECT_EQ(SummaryRelease({{"release", other}}), "unknown") << other;
  }
  EXPECT_EQ(SummaryRelease({}), "unknown");
}

// Without a head, git_head is left out both at the top and among the inputs, rather than written
// as empty text.
TEST(Generate, ManifestWithoutRepository) {
  const FileMap files = generateOk(sampleReport());
  EXPECT_EQ(files.at("manifest.json"),
            "{\n"
            "  \"version\": \"f00d\",\n"
            "  \"inputs\": {\n"
            "    \"extract.csv\": \"" + base::digest("extract bytes\n") + "\",\n"
            "    \"tallowmere.yaml\": \"" + base::digest("config bytes\n") + "\"\n"
            "  },\n"
            "  \"outputs\": {\n"
            "    \"findings.csv\": \"" + base::digest(files.at("findings.csv")) + "\",\n"
            "    \"report.html\": \"" + base::digest(files.at("report.html")) + "\",\n"
            "    \"summary.json\": \"" + base::digest(files.at("summary.json")) + "\"\n"
            "  }\n"
            "}\n");
  // The page names the same input hash as the manifest.
  EXPECT_NE(files.at("report.html").find(base::digest("extract bytes\n")), std::string::npos);
}

TEST(Generate, ManifestWithRepository) {
  const FileMap files = generateOk(sampleReport(), kHead);
  // The head appears twice: as plain text at the top, and as the digest of that text among the
  // inputs, where it sorts between the two file names.
  EXPECT_EQ(files.at("manifest.json"),
            "{\n"
            "  \"version\": \"f00d\",\n"
            "  \"git_head\": \"" + std::string(kHead) + "\",\n"
            "  \"inputs\": {\n"
            "    \"extract.csv\": \"" + base::digest("extract bytes\n") + "\",\n"
            "    \"git_head\": \"" + base::digest(kHead) + "\",\n"
            "    \"tallowmere.yaml\": \"" + base::digest("config bytes\n") + "\"\n"
            "  },\n"
            "  \"outputs\": {\n"
            "    \"findings.csv\": \"" + base::digest(files.at("findings.csv")) + "\",\n"
            "    \"report.html\": \"" + base::digest(files.at("report.html")) + "\",\n"
            "    \"summary.json\": \"" + base::digest(files.at("summary.json")) + "\"\n"
            "  }\n"
            "}\n");
}

#ifndef _WIN32
// The manifest's output hashes agree with an independent SHA-256 tool.
TEST(Generate, OutputHashesMatchSha256sum) {
  if (std::system("sha256sum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sha256sum not available";
  audit::Report r = sampleReport();
  r.Sections = {{"Orders", {eventOf("ZC")}}};
  const FileMap files = generateOk(r, kHead);
  const testing::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  std::string listing;
  for (const char* name : {"findings.csv", "report.html", "summary.json"}) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before sha256sum reads them. Binary mode keeps line ends as they are.
    std::ofstream(dir / name, std::ios::binary) << files.at(name);
    const std::string cmd = "cd '" + dir.string() + "' && sha256sum " + name;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    std::string line;
    while (std::fgets(buf, sizeof buf, p) != nullptr) line += buf;
    ::pclose(p);
    // The tool prints 64 hex digits and then the file name; substr below takes just the digits.
    ASSERT_GE(line.size(), 64U);
    listing += "    \"" + std::string(name) + "\": \"" + line.substr(0, 64) + "\"";
    // The names are looped over in the manifest's own order, so only the last one goes without a
    // comma.
    listing += std::string(name) == "summary.json" ? "\n" : ",\n";
  }
  // The closing braces are part of the text searched for, so the outputs must be exactly these
  // three and must end the manifest.
  EXPECT_NE(files.at("manifest.json").find("  \"outputs\": {\n" + listing + "  }\n}\n"), std::string::npos)
      << files.at("manifest.json");
}
#else
TEST(Generate, OutputHashesMatchSha256sum) {
  GTEST_SKIP() << "needs the sha256sum tool and a POSIX shell; the system's SHA-256 is checked against "
                  "known digests in the digest tests, and whole manifests against the Linux build's";
}
#endif

}  // namespace
}  // namespace tallowmere::render
