#include "render/generate.h"

#include <utility>

#include "base/deferred.h"
#include "base/digest.h"
#include "render/findings_csv.h"
#include "render/manifest.h"
#include "render/page.h"
#include "render/summary.h"

namespace tallowmere::render {

namespace {

// Below this many findings, findings.csv is built on the one thread: a
// second thread would cost about what it saves.
constexpr std::size_t kFindingsForASecondThread = 5000;

// An output file with its SHA-256, taken while its bytes are still in cache.
struct Hashed {
  std::string bytes;
  std::string digest;
};

Hashed hashed(std::string bytes) {
  std::string d = base::digest(bytes);
  return {std::move(bytes), std::move(d)};
}

struct Tables {
  Hashed findings;
  Hashed summary;
};

}  // namespace

base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                               std::string_view version, const audit::Report& report, std::string_view gitHead) {
  const audit::Interval& window = report.Coverage.Window;
  if (window.End <= window.Start) return base::Fail("invalid report window");
  const base::Duration length = window.End - window.Start;

  auto page = RenderPage(report, metadata, version, inputs.extract, length.Seconds());
  if (!page) return std::move(page).takeError();

  // findings.csv and summary.json read only the report and cannot fail: on a
  // report large enough they are built on a second thread while the page is
  // hashed (and, started only now, while no part of the page is still held
  // twice). On one thread they follow the page, as they always did.
  base::Deferred<Tables> tables(report.Findings.size() >= kFindingsForASecondThread, [&](std::stop_token) {
    // The nanosecond remainder of a positive duration lies in [0, 1 s), so
    // its whole seconds are the length truncated toward zero, exactly and
    // without the rounding a double would bring to windows of many years.
    return Tables{hashed(FindingsCsv(report.Findings)), hashed(SummaryJson(report, metadata, length.seconds))};
  });
  Hashed html = hashed(std::move(*page));
  Tables t = tables.Take();

  const std::map<std::string, std::string> digests = {
      {"report.html", html.digest}, {"findings.csv", t.findings.digest}, {"summary.json", t.summary.digest}};
  FileMap files;
  files["report.html"] = std::move(html.bytes);
  files["findings.csv"] = std::move(t.findings.bytes);
  files["summary.json"] = std::move(t.summary.bytes);
  files["manifest.json"] = ManifestJson(version, gitHead, inputs, digests);
  return files;
}

base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, std::string_view extractBytes,
                               std::string_view configBytes, std::string_view version, const audit::Report& report,
                               std::string_view gitHead) {
  return Generate(metadata, InputDigests{base::digest(extractBytes), base::digest(configBytes)}, version, report,
                  gitHead);
}

}  // namespace tallowmere::render
