#include <optional>
#include <string>
#include <string_view>

#include "base/quote.h"
#include "cli/commands.h"
#include "cli/console_line.h"
#include "cli/revision.h"
#include "render/evidence.h"
#include "render/evidence_comparison.h"
#include "render/generate.h"

namespace tallowmere::cli {

namespace {

// One line of the check: a label, then what there is to say of it, "ok"
// when nothing. Input text shown in it is quoted, and the console still gets
// one line.
void say(std::ostream& out, std::string_view label, const std::optional<std::string>& note) {
  out << ConsoleLine(std::string(label) + ": " + note.value_or("ok")) << '\n';
}

// The inputs given against those the manifest records; false when any
// differs.
bool inputsAgree(const Analysed& analysed, const render::ManifestRecord& recorded, std::ostream& out) {
  bool agree = true;
  auto check = [&](std::string_view label, bool same, const std::string& why) {
    say(out, label, same ? std::nullopt : std::optional<std::string>("differs: " + why));
    agree = agree && same;
  };
  using render::Input;
  check(Label(Input::Extract), analysed.digests.extract == recorded.inputs.extract,
        "the extract given is not the one the evidence was made from");
  check(Label(Input::Config), analysed.digests.config == recorded.inputs.config,
        "the configuration given is not the one the evidence was made from");
  const std::string_view head = Label(Input::GitHead);
  if (!analysed.git && !recorded.gitHead.empty()) {
    check(head, false, "the evidence was made with a clone at " + recorded.gitHead + "; give it with --repo");
  } else if (analysed.git && recorded.gitHead.empty()) {
    check(head, false, "the evidence was made without a clone; leave out --repo");
  } else if (analysed.git) {
    check(head, analysed.git->Head == recorded.gitHead,
          "the clone has moved on: its HEAD is " + analysed.git->Head + ", the evidence was made at " +
              recorded.gitHead);
  }
  return agree;
}

// How one evidence file differs from the file this build makes, and whether
// it still matches the digest its manifest records; nothing when it is the
// same and as recorded.
std::optional<std::string> difference(render::Output file, const render::FileComparison& c,
                                      const render::ManifestRecord& recorded) {
  const bool listed = render::InManifest(file);
  const bool asRecorded = !listed || c.evidenceDigest == recorded.outputs[file];
  if (c.same && asRecorded) return std::nullopt;
  if (c.same) return "differs: the file is as this build makes it, but its manifest records another SHA-256";
  const render::FileDifference& d = c.difference;
  std::string why;
  if (file == render::Output::ReportHtml) {
    why = "differs: the page is not the one this build makes from these inputs (first at line " +
          std::to_string(d.line) + ")";
  } else {
    // A side that ends at the difference shows the line it ends in.
    auto side = [](const std::string& line, bool ended, const char* has, const char* ends) {
      if (line.empty() && ended) return std::string(ends);
      return has + base::Quote(line) + (ended ? std::string(" and ") + ends : "");
    };
    why = "differs at line " + std::to_string(d.line) + ", byte " + std::to_string(d.column) + ": the evidence " +
          side(d.evidenceLine, d.evidenceEnded, "has ", "ends there") + ", this build makes " +
          side(d.madeLine, d.madeEnded, "", "nothing more");
  }
  if (listed) {
    why += asRecorded ? "; the file matches its manifest's SHA-256" : "; nor does it match its manifest's SHA-256";
  }
  return why;
}

}  // namespace

int Verify(const Options& opts, std::ostream& out, std::ostream& err, StageTable& stages,
           const base::RunPlan& plan) {
  auto evidence = render::OpenEvidence(opts.evidence);
  if (!evidence) return FailWith(err, ErrorLine(evidence.error()));
  const render::ManifestRecord& recorded = evidence->manifest;

  HeldAnalysed held;
  Analysed& analysed = *held;
  if (auto done = Analyse(opts, analysed, stages, plan); !done) return FailWith(err, done.error());
  if (!inputsAgree(analysed, recorded, out)) {
    out << "not verified: the inputs are not those the evidence was made from\n";
    return kFailed;
  }

  // The revision is a label that nothing in the analysis reads: made with
  // the recorded one in its place, every other byte is this build's own.
  const bool sameBuild = recorded.version == kBuildRevision;
  if (!sameBuild) {
    say(out, "build", "the evidence was made by build " + recorded.version + ", this is build " +
                          std::string(kBuildRevision) + "; every byte but the revision it records is compared");
  }
  base::Progress* const comparing = stages.Begin(StageId::GenerateAndCompare);
  render::EvidenceComparison comparison(opts.evidence);
  if (auto made = render::Generate(analysed.extract->Metadata, analysed.digests, recorded.version, *analysed.report,
                                   analysed.GitHead(), comparison, plan, comparing, recorded.population);
      !made) {
    return FailWith(err, ErrorLine(made.error()));
  }
  stages.End(StageId::GenerateAndCompare);

  int differing = 0;
  for (const render::Output file : recorded.Files()) {
    const auto differs = difference(file, comparison[file], recorded);
    if (differs) ++differing;
    say(out, render::FileName(file), differs);
  }
  if (differing > 0) {
    out << "not verified: " << differing << " of " << recorded.Files().size()
        << " files differ from what this build makes from these inputs\n";
    return kFailed;
  }
  out << "verified: every file is what this build makes from these inputs"
      << (sameBuild ? "" : ", but for the build revision it records") << '\n';
  return kOk;
}

}  // namespace tallowmere::cli
