#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/git/load_git.h"
#include "audit/records.h"
#include "base/result.h"
#include "base/run_plan.h"
#include "cli/options.h"
#include "cli/stage_table.h"
#include "render/manifest.h"

namespace tallowmere::cli {

// Everything the inputs become before any output file is made: what `report`
// writes out and what `verify` compares. Each member is set by the stage
// that makes it. The analysis and the report refer into the configuration,
// the extract and the history, so the object is filled where it stands and
// never moves.
struct Analysed {
  std::optional<audit::Config> config;
  std::optional<audit::Extract> extract;
  render::InputDigests digests;
  // Only from the extract's parse until it has made the report.
  std::optional<audit::Analysis> analysis;
  // The history, only when a clone was given: whether one was used is this
  // member, everywhere after the options.
  std::optional<audit::GitHistory> git;
  // The commit the history was read from; empty without a clone.
  std::string_view GitHead() const { return git ? std::string_view(git->Head) : std::string_view(); }
  std::optional<audit::Report> report;
};

// An Analysed for one command, made where it stands. It is freed with its
// holder, unless the process was told that it ends right after the run:
// then it is left for the process's end, where the system takes the memory
// back at once instead of a million frees after the last output byte. Left
// memory stays reachable, so a leak checker does not count it.
class HeldAnalysed {
 public:
  HeldAnalysed() : held_(std::make_unique<Analysed>()) {}
  ~HeldAnalysed();
  HeldAnalysed(const HeldAnalysed&) = delete;
  HeldAnalysed& operator=(const HeldAnalysed&) = delete;

  Analysed& operator*() { return *held_; }

 private:
  std::unique_ptr<Analysed> held_;
};

// From here on, what a command analysed is left for the process's end. For
// main only: tests that call run in one process free everything.
void LeaveMemoryToProcessEnd();

// The line a failed run prints: "error: " and what failed. What is wrong
// inside the extract follows the extract's path and a space; inside the
// configuration, the configuration's path and a colon.
std::string ErrorLine(std::string_view what);
std::string ExtractErrorLine(std::string_view path, std::string_view what);
std::string ConfigErrorLine(std::string_view path, std::string_view what);

// Runs the stages that `report` and `verify` share, in their fixed order:
// the configuration read and parsed, the extract read, hashed and parsed,
// the history read (with --repo), the analysis. The first that fails ends
// them with the whole line the user reads, an ErrorLine. The work is shared
// among threads as `plan` says (base/run_plan.h says why): work started
// early is only looked at where this order takes it, so the error is always
// the first in this order. Only the options' config, extract and repo are
// read. Each stage is marked in `stages` as it begins and ends.
base::Status Analyse(const Options& opts, Analysed& into, StageTable& stages, const base::RunPlan& plan);

}  // namespace tallowmere::cli
