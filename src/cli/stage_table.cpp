#include "cli/stage_table.h"

namespace tallowmere::cli {

base::Progress* StageTable::Begin(StageId id) {
  Slot& slot = slots_[static_cast<std::size_t>(id)];
  slot.begun = Clock::now();
  slot.state.store(State::UnderWay, std::memory_order_release);
  return kStages[static_cast<std::size_t>(id)].counts == Stage::Counts::Nothing ? nullptr : &slot.progress;
}

void StageTable::End(StageId id) {
  Slot& slot = slots_[static_cast<std::size_t>(id)];
  slot.ended = Clock::now();
  slot.state.store(State::Ended, std::memory_order_release);
}

StageTable::Reading StageTable::Read(StageId id) const {
  const Slot& slot = slots_[static_cast<std::size_t>(id)];
  Reading r;
  r.state = slot.state.load(std::memory_order_acquire);
  if (r.state != State::NotBegun) r.begun = slot.begun;
  if (r.state == State::Ended) r.ended = slot.ended;
  r.done = slot.progress.Done();
  r.total = slot.progress.Total();
  return r;
}

}  // namespace tallowmere::cli
