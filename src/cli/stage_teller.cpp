#include "cli/stage_teller.h"

#include <algorithm>

namespace tallowmere::cli {

StageTeller::~StageTeller() {
  std::lock_guard<std::mutex> hold(mutex_);
  // The latest first, as each began inside or beside the one before.
  for (auto it = underway_.rbegin(); it != underway_.rend(); ++it) {
    if (observer_.ends) observer_.ends(**it);
  }
}

base::Progress* StageTeller::Begin(const Stage& stage) {
  std::lock_guard<std::mutex> hold(mutex_);
  underway_.push_back(&stage);
  base::Progress* counter = nullptr;
  if (observer_.begins && stage.counts != Stage::Counts::Nothing) counter = &counters_.emplace_back();
  if (observer_.begins) observer_.begins(stage, counter);
  return counter;
}

void StageTeller::End(const Stage& stage) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (const auto it = std::find(underway_.begin(), underway_.end(), &stage); it != underway_.end()) underway_.erase(it);
  if (observer_.ends) observer_.ends(stage);
}

}  // namespace tallowmere::cli
