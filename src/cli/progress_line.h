#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/progress.h"
#include "cli/stage_observer.h"

namespace tallowmere::cli {

// A stage under way as the progress line sees it at one moment.
struct StageState {
  std::string_view doing;
  Stage::Counts counts = Stage::Counts::Nothing;
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0: not known
};

// The line's text: each stage under way, in the order the stages began,
// joined by ", ". A stage reads as what it is doing, followed by how far it
// is once it has counted anything: bytes of a known total as a whole
// percentage, rounded down so that 100% means done ("reading the extract
// 42%"); bytes of no known total in whole MiB ("writing the files 120 MiB");
// commits as counted, with their total when known ("reading the history
// 12,345 of 50,000 commits"). Cut to fewer than `width` columns, and to at
// most 79, so that it never fills or wraps a terminal's line.
std::string ProgressText(std::span<const StageState> underway, std::size_t width);

// The progress line of one run on a terminal's standard error
// (base::os::ShowStatusLine). Give the run Observer(): from the first stage
// on, a thread of the object's own draws the line at once and then redraws
// it every 150 ms while its text changes. Destroying the object ends that
// thread and clears the line, so that the run's own lines, written after,
// begin at the start of an empty line. The run must have returned by then.
class ProgressLine {
 public:
  // `width`: the terminal's, as base::os::StderrTerminalWidth gives it.
  explicit ProgressLine(unsigned width);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // For the run; valid as long as the object.
  const StageObserver& Observer() const { return observer_; }

 private:
  void tick();
  std::string text() const;  // requires mutex_

  const std::size_t width_;
  const StageObserver observer_;  // adds to and removes from underway_
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a stage began, or the object ends
  // Both guarded by mutex_. A counter is read only while its stage is listed.
  std::vector<std::pair<const Stage*, const base::Progress*>> underway_;
  bool ending_ = false;
  std::thread ticker_;  // not joinable when no thread could be had: no line then
};

}  // namespace tallowmere::cli
