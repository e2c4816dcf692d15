#include "base/release_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace tallowmere::base {
namespace {

using R = ReleaseBehind;

// Each step: which reader tells which offset in the part from where, and the
// release that follows, if any (from and below; 0 and 0 for none). The slower
// reader decides; a reader going back is ignored; nothing goes until the
// slower one is a whole step on; the first reader's later part goes back
// behind it and the second reader, and the earlier part never past where the
// later begins.
TEST(ReleaseBehind, ReleasesBehindTheSlowerReaderInStepsInEachPart) {
  struct Step {
    R::Reader reader;
    std::size_t offset;
    std::size_t from;
    std::size_t releasedFrom, releasedBelow;
  };
  const std::vector<Step> steps = {
      {R::kFirst, 50, 0, 0, 0},        // the second has read nothing yet
      {R::kSecond, 9, 0, 0, 0},        // less than a step behind both
      {R::kSecond, 30, 0, 0, 30},      // the second is now the slower
      {R::kSecond, 100, 0, 30, 50},
      {R::kFirst, 40, 0, 0, 0},        // the first going back changes nothing
      {R::kFirst, 55, 0, 0, 0},        // five past the last release: less than a step
      {R::kFirst, 205, 200, 0, 0},     // a later part from 200: the second is at 100
      {R::kFirst, 150, 0, 50, 100},
      {R::kSecond, 400, 0, 100, 150},  // the later part is less than a step on
      {R::kFirst, 320, 200, 200, 320},
      {R::kFirst, 250, 0, 150, 200},   // the earlier part ends where the later begins
      {R::kFirst, 300, 0, 0, 0},
  };
  std::vector<std::pair<std::size_t, std::size_t>> released;
  R behind(10, [&](std::size_t from, std::size_t below) {
    released.emplace_back(from, below);
    return below;
  });
  for (const Step& s : steps) {
    const std::size_t before = released.size();
    behind.Passed(s.reader, s.offset, s.from);
    if (s.releasedBelow == 0) {
      EXPECT_EQ(released.size(), before) << s.offset;
    } else {
      ASSERT_EQ(released.size(), before + 1) << s.offset;
      EXPECT_EQ(released.back(), std::make_pair(s.releasedFrom, s.releasedBelow)) << s.offset;
    }
  }
}

// What the release gives back is where the next release of the part goes on
// from: a release that gives back less than asked is asked again from there.
TEST(ReleaseBehind, GoesOnFromWhatTheReleaseGaveBack) {
  std::vector<std::pair<std::size_t, std::size_t>> released;
  R behind(10, [&](std::size_t from, std::size_t below) {
    released.emplace_back(from, below);
    return below / 16 * 16 > from ? below / 16 * 16 : from;  // whole units of 16
  });
  behind.Passed(R::kSecond, 1000);
  behind.Passed(R::kFirst, 37);      // gives back up to 32
  behind.Passed(R::kFirst, 45);      // 13 past 32, but nothing whole
  behind.Passed(R::kFirst, 50, 40);  // a later part from 40: the earlier waits there
  behind.Passed(R::kFirst, 70, 40);  // on from 48
  const std::vector<std::pair<std::size_t, std::size_t>> want = {{0, 37}, {32, 45}, {40, 50}, {48, 70}};
  EXPECT_EQ(released, want);
}

// Two readers on their own threads at their own pace: every release is below
// what each had told by then, and the releases only rise.
TEST(ReleaseBehind, NeverPassesEitherReaderOnTwoThreads) {
  constexpr std::size_t kEnd = 200000;
  std::atomic<std::size_t> told[2] = {0, 0};
  std::vector<std::size_t> released;
  bool passed = false;
  R behind(64, [&](std::size_t, std::size_t below) {
    passed = passed || below > told[0].load() || below > told[1].load() ||
             (!released.empty() && below <= released.back());
    released.push_back(below);
    return below;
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
