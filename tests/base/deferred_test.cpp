#include "base/deferred.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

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

#ifdef __linux__
// A thread that gives way lowers itself alone, for as long as it runs: its
// owner, and so what runs after it, keeps its priority.
TEST(Deferred, GivingWayLowersTheWorkersThreadOnly) {
  const auto nice = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); };
  const int owner = nice();
  if (owner >= 10) GTEST_SKIP() << "the test itself runs at a nice value of 10 or more";
  Deferred<int> lowered(true, [&](std::stop_token) { return nice(); }, Priority::GiveWay);
  EXPECT_GT(lowered.Take(), owner);
  Deferred<int> normal(true, [&](std::stop_token) { return nice(); });
  EXPECT_EQ(normal.Take(), owner);
  // Not on a thread, the work runs at its owner's priority.
  Deferred<int> inline_(false, [&](std::stop_token) { return nice(); }, Priority::GiveWay);
  EXPECT_EQ(inline_.Take(), owner);
  EXPECT_EQ(nice(), owner);
}
#endif

}  // namespace
}  // namespace tallowmere::base
