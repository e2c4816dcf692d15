#pragma once

#include <functional>
#include <string_view>

#include "base/progress.h"

namespace tallowmere::cli {

// One stage of a run; the stages are the objects in `stages` below.
struct Stage {
  // What the stage's work counts, when it counts anything.
  enum class Counts { Nothing, Bytes, Commits };

  std::string_view name;   // short and fixed, for measurements: "parse extract"
  std::string_view doing;  // what a person reads while it runs: "reading the extract"
  Counts counts = Counts::Nothing;
};

// What a run tells about itself as it goes, for showing its progress
// (cli/progress_line.h) and for measuring it stage by stage (bench/e2e).
// Either member may be empty. The calls never overlap, and each comes on
// the thread that begins or ends the stage; with --repo the history's stage
// runs beside the extract's stages: it begins before them and ends after.
struct StageObserver {
  // A stage begins. For a stage that counts its work, `progress` is its
  // counter, which the stage's threads update while it runs and which may
  // be read from any thread until the stage ends; null otherwise.
  std::function<void(const Stage& stage, const base::Progress* progress)> begins;
  // A stage is no longer under way: it has done its work, or the run gives
  // it up (it failed, or ran beside one that failed), which is told before
  // the run returns. Its counter is gone afterwards.
  std::function<void(const Stage& stage)> ends;
};

// The stages of both commands, in their order (cli/stages.cpp, then the
// command's own last stage). An observer may tell them apart by address:
// each is one object in the whole program.
namespace stages {

inline constexpr Stage kReadConfiguration{"read configuration", "reading the configuration"};
inline constexpr Stage kReadExtract{"read extract", "reading the extract"};
inline constexpr Stage kParseExtract{"parse extract", "reading the extract", Stage::Counts::Bytes};
inline constexpr Stage kAnalyseWithoutHistory{"analyse without history", "analysing the extract"};
inline constexpr Stage kReadHistory{"read history", "reading the history", Stage::Counts::Commits};
inline constexpr Stage kAnalyse{"analyse", "analysing"};
// The last stage of `report`, and of `verify`.
inline constexpr Stage kGenerateAndPublish{"generate and publish", "writing the files", Stage::Counts::Bytes};
inline constexpr Stage kGenerateAndCompare{"generate and compare", "comparing the files", Stage::Counts::Bytes};

}  // namespace stages

}  // namespace tallowmere::cli
