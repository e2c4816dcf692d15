#include "cli/progress_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>
#include <vector>

#include "base/os/console.h"

namespace tallowmere::cli {

namespace {

constexpr std::chrono::milliseconds kRedraw{150};
constexpr std::size_t kMostColumns = 79;

// 12345678 as "12,345,678".
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The whole percentage of done in total, rounded down; 100 only when done.
std::uint64_t percent(std::uint64_t done, std::uint64_t total) {
  if (done >= total) return 100;
  constexpr std::uint64_t kExact = std::numeric_limits<std::uint64_t>::max() / 100;
  return std::min<std::uint64_t>(total <= kExact ? done * 100 / total : done / (total / 100), 99);
}

std::string howFar(const StageState& s) {
  switch (s.counts) {
    case Stage::Counts::Nothing: break;
    case Stage::Counts::Bytes:
      if (s.total != 0) return fmt::format(" {}%", percent(s.done, s.total));
      if (s.done >= (std::uint64_t{1} << 20)) return fmt::format(" {} MiB", s.done >> 20);
      break;
    case Stage::Counts::Commits:
      if (s.total != 0) return fmt::format(" {} of {} commits", grouped(s.done), grouped(s.total));
      if (s.done != 0) return fmt::format(" {} commits", grouped(s.done));
      break;
  }
  return {};
}

}  // namespace

std::string ProgressText(std::span<const StageState> underway, std::size_t width) {
  std::string text;
  for (const StageState& s : underway) {
    if (!text.empty()) text += ", ";
    text += s.doing;
    text += howFar(s);
  }
  const std::size_t most = std::min(kMostColumns, width == 0 ? 0 : width - 1);
  if (text.size() > most) text.resize(most);
  return text;
}

ProgressLine::ProgressLine(unsigned width, const StageTable& stages) : width_(width), stages_(stages) {
  try {
    ticker_ = std::thread([this] { tick(); });
  } catch (const std::system_error&) {
    // No thread, no line: the run goes on as it would on a pipe.
  }
}

ProgressLine::~ProgressLine() {
  if (!ticker_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ends_ = true;
  }
  ending_.notify_one();
  ticker_.join();
  base::os::ClearStatusLine();
}

void ProgressLine::tick() {
  std::string shown;
  std::unique_lock<std::mutex> hold(mutex_);
  while (!ends_) {
    // The slots are in the order the stages begin, so the line is too.
    std::vector<StageState> underway;
    for (std::size_t i = 0; i < kStages.size(); ++i) {
      const StageTable::Reading r = stages_.Read(static_cast<StageId>(i));
      if (r.state == StageTable::State::UnderWay) underway.push_back({kStages[i].doing, kStages[i].counts, r.done, r.total});
    }
    std::string now = ProgressText(underway, width_);
    // Between two stages nothing is under way for a moment: the line keeps
    // the last.
    if (!now.empty() && now != shown) {
      base::os::ShowStatusLine(now);
      shown = std::move(now);
    }
    ending_.wait_for(hold, kRedraw, [this] { return ends_; });
  }
}

}  // namespace tallowmere::cli
