#include "base/release_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace tallowmere::base {
namespace {

using R = ReleaseBehind;

// Each step: which reader tells which offset, and the release that follows,
// if any (0 for none). The slower reader decides; a reader going back is
// ignored; nothing goes until the slower one is a whole step on.
TEST(ReleaseBehind, ReleasesBelowTheSlowerReaderInSteps) {
  struct Step {
    R::Reader reader;
    std::size_t offset;
    std::size_t released;
  };
  const std::vector<Step> steps = {
      {R::kFirst, 50, 0},    // the second has read nothing yet
      {R::kSecond, 9, 0},    // less than a step behind both
      {R::kSecond, 30, 30},  // the second is now the slower
      {R::kSecond, 100, 50},
      {R::kFirst, 40, 0},  // the first going back changes nothing
      {R::kFirst, 55, 0},  // five past the last release: less than a step
      {R::kFirst, 200, 100},
      {R::kSecond, 200, 200},
  };
  std::vector<std::size_t> released;
  R behind(10, [&](std::size_t below) { released.push_back(below); });
  for (const Step& s : steps) {
    const std::size_t before = released.size();
    behind.Passed(s.reader, s.offset);
    if (s.released == 0) {
      EXPECT_EQ(released.size(), before) << s.offset;
    } else {
      ASSERT_EQ(released.size(), before + 1) << s.offset;
      EXPECT_EQ(released.back(), s.released);
    }
  }
}

// Two readers on their own threads at their own pace: every release is below
// what each had told by then, and the releases only rise.
TEST(ReleaseBehind, NeverPassesEitherReaderOnTwoThreads) {
  constexpr std::size_t kEnd = 200000;
  std::atomic<std::size_t> told[2] = {0, 0};
  std::vector<std::size_t> released;
  bool passed = false;
  R behind(64, [&](std::size_t below) {
    passed = passed || below > told[0].load() || below > told[1].load() ||
             (!released.empty() && below <= released.back());
    released.push_back(below);
  });
  auto reader = [&](R::Reader who, std::size_t stride) {
    for (std::size_t at = stride; at <= kEnd; at += stride) {
      told[who].store(at);
      behind.Passed(who, at);
    }
  };
  std::thread second(reader, R::kSecond, 7);
  reader(R::kFirst, 13);
  second.join();
  EXPECT_FALSE(passed);
  ASSERT_FALSE(released.empty());
  EXPECT_GE(released.back(), kEnd - 64 - 13);
}

}  // namespace
}  // namespace tallowmere::base
