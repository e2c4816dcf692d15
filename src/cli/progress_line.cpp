#include "cli/progress_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>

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

ProgressLine::ProgressLine(unsigned width)
    : width_(width),
      observer_{[this](const Stage& stage, const base::Progress* progress) {
                  {
                    std::lock_guard<std::mutex> hold(mutex_);
                    underway_.emplace_back(&stage, progress);
                  }
                  changed_.notify_one();
                },
                [this](const Stage& stage) {
                  std::lock_guard<std::mutex> hold(mutex_);
                  const auto it = std::find_if(underway_.begin(), underway_.end(),
                                               [&](const auto& u) { return u.first == &stage; });
                  if (it != underway_.end()) underway_.erase(it);
                }} {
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
    ending_ = true;
  }
  changed_.notify_one();
  ticker_.join();
  base::os::ClearStatusLine();
}

std::string ProgressLine::text() const {
  std::vector<StageState> states;
  states.reserve(underway_.size());
  for (const auto& [stage, progress] : underway_) {
    states.push_back({stage->doing, stage->counts, progress != nullptr ? progress->Done() : 0,
                      progress != nullptr ? progress->Total() : 0});
  }
  return ProgressText(states, width_);
}

void ProgressLine::tick() {
  std::string shown;
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return ending_ || !underway_.empty(); });
  while (!ending_) {
    std::string now = text();
    hold.unlock();
    // Drawn without the lock, which the run's stages need: a terminal may
    // be slow to take the line. Between two stages nothing runs for a
    // moment: the line keeps the last.
    if (!now.empty() && now != shown) {
      base::os::ShowStatusLine(now);
      shown = std::move(now);
    }
    hold.lock();
    changed_.wait_for(hold, kRedraw, [this] { return ending_; });
  }
}

}  // namespace tallowmere::cli
