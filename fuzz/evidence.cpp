// The output side, end to end: one input holds a configuration, an extract and
// optionally a small Git history, separated by lines "@@@@":
//
//   <configuration YAML>
//   @@@@
//   <extract CSV>
//   @@@@                        (optional: with it the run has Git correlation)
//   <HEAD commit id>
//   <hash> TAB <author e-mail> TAB <committer date> [TAB <path>]...
//
// An author e-mail that begins with "?" marks a commit whose author is
// ambiguous (a merge). Seeds built from the examples and a mutator that mostly
// changes one value where it stands keep most inputs valid, so the fuzzer
// spends its time in the texts that reach the four files. Every input that
// parses is analysed and rendered twice; the files must be the same bytes
// both times and keep every promise that CheckEvidence tests.
// Set EVIDENCE_FUZZ_STATS=1 to print, at exit, how many inputs were valid and
// which finding kinds and journal entry types they reached (run with -runs=0
// over a corpus to measure it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/git/commit_time.h"
#include "audit/ingest/parse_extract.h"
#include "base/digest.h"
#include "base/text.h"
#include "render/generate.h"
#include "render/memory_output.h"
#include "support/evidence_checks.h"
#include "support/evidence_input.h"

namespace {

using namespace tallowmere;

constexpr std::string_view kVersion = "0123456789abcdef0123456789abcdef01234567";

std::vector<std::string_view> splitAt(std::string_view s, char c) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = s.find(c);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

// The head and commits as LoadGit would give them; lines that are not a
// commit are skipped.
void readHistory(std::string_view text, std::string& head, std::vector<audit::Commit>& commits) {
  const std::vector<std::string_view> lines = splitAt(text, '\n');
  head = std::string(base::TrimSpace(lines[0]));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = splitAt(lines[i], '\t');
    if (fields.size() < 3) continue;
    auto when = audit::parseCommitTime(fields[2]);
    if (!when) continue;
    audit::Commit& c = commits.emplace_back();
    c.Hash = std::string(fields[0]);
    std::string_view email = fields[1];
    if (!email.empty() && email.front() == '?') {
      c.AuthorAmbiguous = true;
      email.remove_prefix(1);
    }
    c.AuthorEmail = base::ToLower(email);
    c.Timestamp = *when;
    for (std::size_t k = 3; k < fields.size(); ++k) c.Paths.emplace_back(fields[k]);
  }
}

struct Run {
  audit::Config config;
  audit::Extract extract;
  std::string head;
  std::vector<audit::Commit> commits;
  audit::Report report;
  std::map<std::string, std::string> files;  // by name
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "evidence invariant broken: %s\n", what.c_str());
  std::abort();
}

std::unique_ptr<Run> pipeline(const fuzz::EvidenceInput& parts) {
  auto run = std::make_unique<Run>();
  auto config = audit::ParseConfig(parts.config);
  if (!config) return nullptr;
  run->config = std::move(*config);
  auto extract = audit::ParseExtract(parts.extract, run->config);
  if (!extract) return nullptr;
  run->extract = std::move(*extract);
  if (parts.gitFlag) readHistory(parts.git, run->head, run->commits);
  run->report = audit::Analysis(run->extract, parts.gitFlag, run->config).Finish(run->commits);
  // The driver's Generate, into memory instead of a new directory.
  render::MemoryOutput files;
  const render::InputDigests inputs{base::digest(parts.extract), base::digest(parts.config)};
  // The reader accepts only windows of positive length, so a report built
  // from what it read always renders.
  if (auto made = render::Generate(run->extract.Metadata, inputs, kVersion, run->report, run->head, files); !made) {
    fail("Generate failed: " + made.error());
  }
  run->files = files.Files();
  return run;
}

struct Stats {
  std::size_t inputs = 0;
  std::size_t valid = 0;
  std::set<std::string> kinds;
  std::set<std::string> extractTypes;
  std::set<std::string> reportedTypes;

  ~Stats() {
    if (inputs == 0) return;
    std::string k, t, r;
    for (const auto& s : kinds) k += " " + s;
    for (const auto& s : extractTypes) t += " " + s;
    for (const auto& s : reportedTypes) r += " " + s;
    std::fprintf(stderr,
                 "evidence stats: %zu inputs, %zu valid\n  finding kinds (%zu):%s\n  entry types read (%zu):%s\n"
                 "  entry types in sections (%zu):%s\n",
                 inputs, valid, kinds.size(), k.c_str(), extractTypes.size(), t.c_str(), reportedTypes.size(),
                 r.c_str());
  }
};

Stats* stats() {
  static Stats* s = std::getenv("EVIDENCE_FUZZ_STATS") != nullptr ? new Stats : nullptr;
  static const bool registered = s != nullptr && std::atexit([] { delete stats(); }) == 0;
  (void)registered;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::EvidenceInput parts =
      fuzz::SplitEvidenceInput(std::string_view(reinterpret_cast<const char*>(data), size));
  Stats* st = stats();
  if (st != nullptr) ++st->inputs;
  const std::unique_ptr<Run> run = pipeline(parts);
  if (run == nullptr) return 0;
  if (st != nullptr) {
    ++st->valid;
    for (const auto& f : run->report.Findings) st->kinds.insert(std::string(f.Kind));
    for (const auto& e : run->extract.Events) st->extractTypes.insert(e.Type.str());
    for (const auto& s : run->report.Sections) {
      for (const auto& er : s.Events) st->reportedTypes.insert(er.Event->Type.str());
    }
  }

  const fuzz::EvidenceCase c{parts.config,  parts.extract, run->extract.Metadata, kVersion,
                             run->head,     run->report,   run->commits};
  if (std::string err = fuzz::CheckEvidence(c, run->files); !err.empty()) fail(err);

  const std::unique_ptr<Run> again = pipeline(parts);
  if (again == nullptr || again->files != run->files) fail("the same input gave different files");
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  return fuzz::MutateEvidenceInput(data, size, maxSize, seed);
}
