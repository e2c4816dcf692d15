#include "base/deferred.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tallowmere::base {
namespace {

TEST(Deferred, OffThreadTheWorkRunsInTakeOrNotAtAll) {
  int runs = 0;
  {
    Deferred<int> never(false, [&](std::stop_token) { return ++runs; });
  }
  EXPECT_EQ(runs, 0);

  Deferred<std::string> later(false, [&](std::stop_token) {
    ++runs;
    return std::string("done");
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(later.Take(), "done");
  EXPECT_EQ(runs, 1);
}

TEST(Deferred, OnAThreadTheResultIsHandedOverWhole) {
  const std::string big(1 << 20, 'x');
  Deferred<std::string> copy(true, [&](std::stop_token) { return big + "!"; });
  EXPECT_EQ(copy.Take(), big + "!");
}

// An owner that fails before it needs the result asks the work to stop and
// waits for it: nothing the work holds outlives the owner.
TEST(Deferred, DroppedUntakenTheWorkIsAskedToStopAndWaitedFor) {
  std::atomic<bool> started = false;
  std::atomic<bool> stopped = false;
  {
    Deferred<int> endless(true, [&](std::stop_token stop) {
      started = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stopped = true;
      return 0;
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace tallowmere::base
