#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "cli/stage_table.h"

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
// (base::os::ShowStatusLine): a thread of the object's own reads the run's
// stage table every 150 ms and draws the stages under way whenever their
// text changed. Destroying the object ends that thread and clears the line,
// so that the run's own lines, written after, begin at the start of an empty
// line. The table must outlive the object.
class ProgressLine {
 public:
  // `width`: the terminal's, as base::os::StderrTerminalWidth gives it.
  ProgressLine(unsigned width, const StageTable& stages);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void tick();

  const std::size_t width_;
  const StageTable& stages_;
  std::mutex mutex_;
  std::condition_variable ending_;
  bool ends_ = false;   // guarded by mutex_
  std::thread ticker_;  // not joinable when no thread could be had: no line then
};

}  // namespace tallowmere::cli
