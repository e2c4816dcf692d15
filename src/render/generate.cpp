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

struct Tables {
  base::Result<std::string> findings;
  base::Result<std::string> summary;
};

}  // namespace

base::Result<std::int64_t> WindowSeconds(const audit::Report& report) {
  const audit::Interval& window = report.Coverage.Window;
  if (window.End <= window.Start) return base::Fail("invalid report window");
  // The nanosecond remainder of a positive duration lies in [0, 1 s), so its
  // whole seconds are the length truncated toward zero, exactly and without
  // the rounding a double would bring to windows of many years.
  return (window.End - window.Start).seconds;
}

base::Status Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                      std::string_view version, const audit::Report& report, std::string_view gitHead,
                      const OutFiles& to) {
  const auto seconds = WindowSeconds(report);
  if (!seconds) return base::Fail(seconds.error());
  const audit::Interval& window = report.Coverage.Window;

  // findings.csv and summary.json read only the report and cannot fail but
  // for their writes: on a report large enough they are made on a second
  // thread while the page is. On one thread they follow the page, as they
  // always did.
  base::Deferred<Tables> tables(report.Findings.size() >= kFindingsForASecondThread, [&](std::stop_token) {
    FindingsCsv(report.Findings, *to[1]);
    auto findings = to[1]->Finish();
    to[2]->Buffer() += SummaryJson(report, metadata, *seconds);
    return Tables{std::move(findings), to[2]->Finish()};
  });
  if (auto page = RenderPage(report, metadata, version, inputs.extract, (window.End - window.Start).Seconds(), *to[0]);
      !page) {
    return page;
  }
  auto html = to[0]->Finish();
  Tables t = tables.Take();
  if (!html) return std::move(html).takeError();
  if (!t.findings) return std::move(t.findings).takeError();
  if (!t.summary) return std::move(t.summary).takeError();

  const std::map<std::string, std::string> digests = {
      {"report.html", *html}, {"findings.csv", *t.findings}, {"summary.json", *t.summary}};
  to[3]->Buffer() += ManifestJson(version, gitHead, inputs, digests);
  if (auto manifest = to[3]->Finish(); !manifest) return std::move(manifest).takeError();
  return {};
}

base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, const InputDigests& inputs,
                               std::string_view version, const audit::Report& report, std::string_view gitHead) {
  FileMap files;
  OutFile html(files[std::string(kOutputNames[0])]);
  OutFile findings(files[std::string(kOutputNames[1])]);
  OutFile summary(files[std::string(kOutputNames[2])]);
  OutFile manifest(files[std::string(kOutputNames[3])]);
  if (auto made = Generate(metadata, inputs, version, report, gitHead, {&html, &findings, &summary, &manifest});
      !made) {
    return std::move(made).takeError();
  }
  return files;
}

base::Result<FileMap> Generate(const std::map<std::string, std::string>& metadata, std::string_view extractBytes,
                               std::string_view configBytes, std::string_view version, const audit::Report& report,
                               std::string_view gitHead) {
  return Generate(metadata, InputDigests{base::digest(extractBytes), base::digest(configBytes)}, version, report,
                  gitHead);
}

}  // namespace tallowmere::render
