#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/digest.h"
#include "base/os/fs.h"
#include "base/os/memory.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "cli/commands.h"
#include "cli/revision.h"
#include "render/evidence.h"
#include "render/output_directory.h"
#include "render/sample.h"

namespace tallowmere::cli {

namespace {

constexpr std::array<std::string_view, 2> kSampleFiles = {"sample.csv", "sample.json"};

// The options as a request, or the line that refuses them.
base::Result<render::SampleRequest> requestOf(const Options& opts) {
  render::SampleRequest r;
  const std::string& size = opts.size;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), n);
  if (ec != std::errc() || end != size.data() + size.size() || n == 0 ||
      n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return base::Fail(ErrorLine("--size must be a whole number of at least 1, not " + base::Quote(size)));
  }
  r.size = n;
  if (!base::IsValidUtf8(opts.seed)) return base::Fail(ErrorLine("--seed is not valid UTF-8 text"));
  r.seed = opts.seed;
  if (opts.per == "application") {
    r.per = render::SampleRequest::Per::Application;
  } else if (!opts.per.empty()) {
    return base::Fail(ErrorLine("--per takes application, not " + base::Quote(opts.per)));
  }
  if (opts.findings == "with") {
    r.findings = render::SampleRequest::Findings::With;
  } else if (opts.findings == "without") {
    r.findings = render::SampleRequest::Findings::Without;
  } else if (!opts.findings.empty()) {
    return base::Fail(ErrorLine("--findings takes with or without, not " + base::Quote(opts.findings)));
  }
  return r;
}

base::Status publish(const std::string& target, const std::string& csv, const std::string& json) {
  render::NewDirectory directory(target);
  if (auto opened = directory.Open(kSampleFiles); !opened) return opened;
  for (std::size_t i = 0; i < kSampleFiles.size(); ++i) {
    if (auto written = directory.Append(i, i == 0 ? csv : json); !written) return written;
    if (auto closed = directory.Close(i); !closed) return closed;
  }
  return directory.Publish();
}

}  // namespace

int Sample(const Options& opts, std::ostream& out, std::ostream& err) {
  auto request = requestOf(opts);
  if (!request) return FailWith(err, request.error());
  auto evidence = render::OpenEvidence(opts.evidence);
  if (!evidence) return FailWith(err, ErrorLine(evidence.error()));
  const std::string path = base::os::JoinPath(opts.evidence, render::FileName(render::Output::ChangesCsv));
  if (!evidence->manifest.population) {
    return FailWith(err, ErrorLine(opts.evidence + " has no changes.csv; make the evidence with report --population"));
  }

  // The file, its rows' keys and the sample are held at once: about three
  // times the file at the peak (base/os/memory.h says why this matters).
  if (const auto size = base::os::FileSize(path); size) {
    base::os::ReserveHeap(static_cast<std::size_t>(*size) * 3 + (std::size_t{64} << 20));
  }
  auto changes = base::os::ReadFile(path);
  if (!changes) return FailWith(err, ErrorLine(changes.error()));
  const std::string changesDigest = base::digest(*changes);
  if (changesDigest != evidence->manifest.outputs[render::Output::ChangesCsv]) {
    return FailWith(err, ErrorLine(path + " is not the file its manifest records: its SHA-256 differs"));
  }
  auto sample = render::DrawSample(*changes, *request);
  if (!sample) return FailWith(err, ErrorLine(path + " is not a changes.csv this build reads: " + sample.error()));

  const std::string sampleDigest = base::digest(sample->csv);
  const std::string json = render::SampleJson(kBuildRevision, *request, *sample, evidence->manifestDigest,
                                              changesDigest, sampleDigest);
  if (auto published = publish(opts.out, sample->csv, json); !published) {
    return FailWith(err, ErrorLine(published.error()));
  }

  out << "Drew " << sample->drawn << " of " << sample->population << " changes";
  if (request->findings == render::SampleRequest::Findings::With) out << " with findings";
  if (request->findings == render::SampleRequest::Findings::Without) out << " without findings";
  if (request->per == render::SampleRequest::Per::Application) out << ", up to " << request->size << " from each application";
  out << "; sample written to " << opts.out << '\n';
  return kOk;
}

}  // namespace tallowmere::cli
