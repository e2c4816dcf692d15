#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::render {

// One output's text made in numbered pieces by several threads at once and
// handed on strictly in order, with no more than a fixed number of pieces
// held at any time, so that the memory the text costs stays the same however
// long it is and however the threads are scheduled.
//
// Every thread that calls Work takes the lowest piece nobody has taken yet,
// renders it into a buffer of its own and takes the next; whichever thread
// finishes the piece that is next in order hands it on, and with it every
// piece after it that is already finished, while the others render on. A
// piece is not begun until the piece `ahead` places before it was handed on,
// so at most `ahead` pieces are held, rendered or waiting; their buffers are
// reused from piece to piece.
//
// The owner holds the hand-on from construction until it calls Release, so
// that what it writes to the same output before the pieces comes first; it
// calls Release exactly once, before it calls Work itself or waits for a
// thread that does. Once every thread that works has returned from Work, and
// the owner from Release, every piece has been handed on. A thread whose stop
// token is stopped while it waits to begin a piece returns at once, leaving
// the rest to the others (the output is then abandoned anyway).
//
// render(piece, into) appends piece's text to into and handOn(text) takes it:
// both are called without any lock held, handOn by one thread at a time and
// in piece order; they must outlive the object, as must what they read.
class OrderedPieces {
 public:
  using Render = std::function<void(std::size_t piece, std::string& into)>;
  using HandOn = std::function<void(std::string_view text)>;

  // count pieces, at least one; ahead at least one; every buffer reserves
  // reserveBytes the first time it is used.
  OrderedPieces(std::size_t count, std::size_t ahead, std::size_t reserveBytes, Render render, HandOn handOn);
  OrderedPieces(const OrderedPieces&) = delete;
  OrderedPieces& operator=(const OrderedPieces&) = delete;

  // Renders pieces until none is left to take.
  void Work(std::stop_token stop = {});
  // Gives up the owner's hand-on, handing on what is ready.
  void Release();

 private:
  // With the lock held and the hand-on this thread's: hands on every finished
  // piece next in order, then gives the hand-on up.
  void handOnReady(std::unique_lock<std::mutex>& lock);

  const std::size_t count_;
  const std::size_t ahead_;
  const std::size_t reserveBytes_;
  const Render render_;
  const HandOn handOn_;

  std::mutex mutex_;
  std::condition_variable_any handedOn_;  // each time next_ moves on
  std::size_t taken_ = 0;                 // pieces begun; the next to take
  std::size_t next_ = 0;                  // the next piece to hand on
  std::vector<bool> finished_;            // by piece
  bool handing_ = true;                   // someone holds the hand-on; the owner at first
  // Piece i is rendered into buffers_[i % ahead_]; it is free again once
  // piece i is handed on.
  std::vector<std::string> buffers_;
};

}  // namespace tallowmere::render
