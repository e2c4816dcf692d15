#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/progress.h"

namespace tallowmere::cli {

// One stage of a run.
struct Stage {
  // What the stage's work counts, when it counts anything.
  enum class Counts { Nothing, Bytes, Commits };

  std::string_view name;   // short and fixed, for measurements: "parse extract"
  std::string_view doing;  // what a person reads while it runs: "reading the extract"
  Counts counts = Counts::Nothing;
};

// The stages of both commands, as indexes into kStages. They are listed in
// the order they begin: with --repo the history begins right after the
// configuration and runs beside the extract's stages, ending after them.
// The last two are the last stage of `report` and of `verify`.
enum class StageId : std::size_t {
  ReadConfiguration,
  ReadHistory,
  ReadExtract,
  ParseExtract,
  AnalyseWithoutHistory,
  Analyse,
  GenerateAndPublish,
  GenerateAndCompare,
};

inline constexpr std::array<Stage, 8> kStages{{
    {"read configuration", "reading the configuration"},
    {"read history", "reading the history", Stage::Counts::Commits},
    {"read extract", "reading the extract"},
    {"parse extract", "reading the extract", Stage::Counts::Bytes},
    {"analyse without history", "analysing the extract"},
    {"analyse", "analysing"},
    {"generate and publish", "writing the files", Stage::Counts::Bytes},
    {"generate and compare", "comparing the files", Stage::Counts::Bytes},
}};

// Where one run records its stages: a slot per stage, which the run changes
// as the stage begins and ends and which anyone may read at any moment from
// any thread (the progress line while the run goes on, a measurement after
// it). Nothing is told: readers look. A stage the run gave up (it failed, or
// ran beside one that failed) is one that began and never ended.
//
// The table must outlive the run and every thread that adds to one of its
// counters; each stage begins at most once, on the thread that then ends it.
// No lock: a slot's times are written before its state, which publishes them.
class StageTable {
 public:
  using Clock = std::chrono::steady_clock;
  enum class State { NotBegun, UnderWay, Ended };

  // One stage as it stood when read. `begun` is set from UnderWay on,
  // `ended` once Ended; the counts only for a stage that counts its work.
  struct Reading {
    State state = State::NotBegun;
    Clock::time_point begun;
    Clock::time_point ended;
    std::uint64_t done = 0;
    std::uint64_t total = 0;  // 0: not known
  };

  // Marks the stage under way and returns the counter its work adds to, or
  // null for a stage that counts nothing.
  base::Progress* Begin(StageId id);
  // Marks the stage done.
  void End(StageId id);

  Reading Read(StageId id) const;

 private:
  struct Slot {
    std::atomic<State> state{State::NotBegun};
    Clock::time_point begun;
    Clock::time_point ended;
    base::Progress progress;
  };
  std::array<Slot, kStages.size()> slots_;
};

}  // namespace tallowmere::cli
