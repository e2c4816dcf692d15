#include "render/generate.h"

#include "base/digest.h"
#include "render/findings_csv.h"
#include "render/manifest.h"
#include "render/page.h"
#include "render/summary.h"

namespace tallowmere::render {

base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, std::string_view extractBytes,
                               std::string_view configBytes, std::string_view version, const audit::Report& report,
                               std::string_view gitHead) {
  const std::string inputHash = base::digest(extractBytes);

  const audit::Interval& window = report.Coverage.Window;
  if (window.End <= window.Start) return base::Fail("invalid report window");
  const base::Duration length = window.End - window.Start;

  auto page = RenderPage(report, metadata, version, inputHash, length.Seconds());
  if (!page) return std::move(page).takeError();

  FileMap files;
  files["report.html"] = std::move(*page);
  files["findings.csv"] = FindingsCsv(report.Findings);
  // The nanosecond remainder of a positive duration lies in [0, 1 s), so its
  // whole seconds are the length truncated toward zero, exactly and without
  // the rounding a double would bring to windows of many years.
  files["summary.json"] = SummaryJson(report, metadata, length.seconds);
  files["manifest.json"] = ManifestJson(version, gitHead, inputHash, configBytes, files);
  return files;
}

}  // namespace tallowmere::render
