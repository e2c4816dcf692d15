#include "render/ordered_pieces.h"

#include <utility>

namespace tallowmere::render {

OrderedPieces::OrderedPieces(std::size_t count, std::size_t ahead, std::size_t reserveBytes, Render render,
                             HandOn handOn)
    : count_(count),
      ahead_(ahead),
      reserveBytes_(reserveBytes),
      render_(std::move(render)),
      handOn_(std::move(handOn)),
      finished_(count, false),
      buffers_(ahead) {}

void OrderedPieces::Work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Taken only once its buffer is free, so that a thread told to stop
    // leaves no piece half done behind it.
    if (!handedOn_.wait(lock, stop, [&] { return taken_ == count_ || taken_ < next_ + ahead_; })) return;
    if (taken_ == count_) return;
    const std::size_t piece = taken_++;
    std::string& buffer = buffers_[piece % ahead_];
    lock.unlock();
    buffer.reserve(reserveBytes_);
    render_(piece, buffer);
    lock.lock();
    finished_[piece] = true;
    if (!handing_ && piece == next_) {
      handing_ = true;
      handOnReady(lock);
    }
  }
}

void OrderedPieces::Release() {
  std::unique_lock lock(mutex_);
  handOnReady(lock);
}

void OrderedPieces::handOnReady(std::unique_lock<std::mutex>& lock) {
  while (next_ < count_ && finished_[next_]) {
    std::string& buffer = buffers_[next_ % ahead_];
    lock.unlock();
    handOn_(buffer);
    buffer.clear();
    lock.lock();
    ++next_;
    handedOn_.notify_all();
  }
  handing_ = false;
}

}  // namespace tallowmere::render
