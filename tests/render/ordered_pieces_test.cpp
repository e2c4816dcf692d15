// Pieces rendered on any number of threads reach the output whole, in order,
// one hand-on at a time, with no more than `ahead` held, and no thread waits
// for ever: not with fewer pieces than threads, not without a second thread,
// not when a thread is told to stop.
#include "render/ordered_pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::render {
namespace {

// A piece's text: its number, and a size that differs from piece to piece.
std::string textOf(std::size_t piece) {
  return std::string(1 + piece * 7 % 13, static_cast<char>('a' + piece % 26)) + std::to_string(piece) + ";";
}

struct Watch {
  std::atomic<int> held{0};  // pieces begun and not yet handed on
  std::atomic<int> mostHeld{0};
  std::atomic<int> handing{0};          // hand-ons under way
  std::atomic<bool> overlapped{false};  // two hand-ons at once
  std::string out;

  OrderedPieces::Render render() {
    return [this](std::size_t piece, std::string& into) {
      const int now = ++held;
      for (int seen = mostHeld; now > seen && !mostHeld.compare_exchange_weak(seen, now);) {
      }
      // Some pieces take long, so that the threads overtake each other.
      if (piece % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300));
      into += textOf(piece);
    };
  }
  OrderedPieces::HandOn handOn() {
    return [this](std::string_view text) {
      if (++handing != 1) overlapped = true;
      out += text;
      --held;
      --handing;
    };
  }
};

std::string expected(std::size_t count) {
  std::string all = "head;";
  for (std::size_t i = 0; i < count; ++i) all += textOf(i);
  return all;
}

TEST(OrderedPieces, InOrderOneHandOnAtATimeAndNoMoreThanAheadHeld) {
  struct Case {
    std::size_t count;
    std::size_t ahead;
    std::size_t helpers;  // threads beside the owner
  };
  const std::vector<Case> cases = {
      {1, 4, 1},   // fewer pieces than threads
      {2, 4, 3},   //
      {40, 4, 1},  // the page's way
      {40, 1, 2},  // one at a time: the threads take turns
      {40, 2, 3},  // more threads than pieces held
      {9, 3, 0},   // no second thread
  };
  for (const Case& c : cases) {
    Watch watch;
    OrderedPieces pieces(c.count, c.ahead, 16, watch.render(), watch.handOn());
    std::vector<std::jthread> helpers;
    for (std::size_t i = 0; i < c.helpers; ++i) helpers.emplace_back([&](std::stop_token stop) { pieces.Work(stop); });
    // What the owner writes before releasing comes first, however far the
    // helpers got meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    watch.out += "head;";
    pieces.Release();
    pieces.Work();
    for (std::jthread& t : helpers) t.join();
    const std::string what = std::to_string(c.count) + " pieces, " + std::to_string(c.ahead) + " ahead, " +
                             std::to_string(c.helpers) + " helpers";
    EXPECT_EQ(watch.out, expected(c.count)) << what;
    EXPECT_FALSE(watch.overlapped) << what;
    EXPECT_LE(watch.mostHeld, static_cast<int>(c.ahead)) << what;
    EXPECT_EQ(watch.held, 0) << what;
  }
}

// A helper that waits to begin a piece while the owner still holds the
// hand-on returns once told to stop, and the owner alone finishes the rest.
TEST(OrderedPieces, AHelperToldToStopLeavesTheRestToTheOwner) {
  Watch watch;
  OrderedPieces pieces(5, 1, 16, watch.render(), watch.handOn());
  {
    std::jthread helper([&](std::stop_token stop) { pieces.Work(stop); });
    // The helper renders piece 0 and then waits for it to be handed on,
    // which cannot happen before Release; the jthread's end stops it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  watch.out += "head;";
  pieces.Release();
  pieces.Work();
  EXPECT_EQ(watch.out, expected(5));
}

}  // namespace
}  // namespace tallowmere::render
