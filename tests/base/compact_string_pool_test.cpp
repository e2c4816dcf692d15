#include "base/compact_string_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere::base {
namespace {

TEST(CompactStringPool, EqualTextsShareOneBlockThroughGrowth) {
  CompactStringPool pool;
  std::vector<CompactString> first;
  // Enough distinct texts to make the table grow several times.
  for (int i = 0; i < 5000; ++i) first.push_back(pool.Get("QPADEV" + std::to_string(10000 + i)));
  for (int i = 0; i < 5000; ++i) {
    const CompactString again = pool.Get("QPADEV" + std::to_string(10000 + i));
    ASSERT_EQ(again, first[i]);
    ASSERT_EQ(again.data(), first[i].data()) << i;
  }
}

TEST(CompactStringPool, UpperCasesByTheSimpleMappingBeforePooling) {
  CompactStringPool pool;
  const CompactString upper = pool.Get("ORDERENTRY");
  EXPECT_EQ(pool.GetUpper("OrderEntry").data(), upper.data());
  EXPECT_EQ(pool.GetUpper("stra\xc3\x9f" "eé"), "STRA\xc3\x9f" "EÉ");
  EXPECT_EQ(pool.GetUpper("pgm"), "PGM");
  EXPECT_TRUE(pool.Get("").empty());
}

// The copies are counted once, when the pool goes; these orders of death
// are the ones that would free a block too early or never (the sanitizer
// build checks both).
TEST(CompactStringPool, CopiesMayDieBeforeOrAfterThePool) {
  std::vector<CompactString> outliving;
  {
    CompactStringPool pool;
    for (int i = 0; i < 10; ++i) {
      CompactString lent = pool.Get("OUTLIVES_THE_POOL");
      outliving.push_back(lent);             // a counted copy
      outliving.push_back(std::move(lent));  // the lent copy itself
      (void)pool.Get("DIES_AT_ONCE");        // lent and gone at once
    }
    const CompactString kept = pool.Get("DIES_WITH_THE_SCOPE");
    EXPECT_EQ(kept, "DIES_WITH_THE_SCOPE");
  }
  ASSERT_EQ(outliving.size(), 20u);
  for (const CompactString& s : outliving) EXPECT_EQ(s, "OUTLIVES_THE_POOL");
  outliving.resize(1);
  EXPECT_EQ(outliving[0], "OUTLIVES_THE_POOL");
}

TEST(CompactStringPool, StartsAFreshBlockAfterItsLendingLimit) {
  std::vector<CompactString> copies;
  {
    CompactStringPool pool(3);
    for (int i = 0; i < 7; ++i) copies.push_back(pool.Get("ROTATING_TEXT"));
  }
  for (const CompactString& s : copies) EXPECT_EQ(s, "ROTATING_TEXT");
  EXPECT_EQ(copies[0].data(), copies[2].data());
  EXPECT_NE(copies[2].data(), copies[3].data());
  EXPECT_EQ(copies[3].data(), copies[5].data());
  EXPECT_NE(copies[5].data(), copies[6].data());
}

// Unique texts of every form: inline, carved at both ends of the slab's
// limit, allocated alone beyond it, and long. Slabs fill, and their texts die
// before the pool, with it and after it, in any order; each slab must go
// with its last text (the sanitizer build checks for leaks and early frees).
TEST(CompactStringPool, UniqueTextsOutliveTheirSlabsInAnyOrder) {
  // The largest block carved is 8184 bytes: its header, its text and the two
  // bytes of its place in the slab.
  constexpr std::size_t kMostCarved = 8184 - 8 - 2;
  std::vector<CompactString> kept;
  std::vector<std::string> texts;
  {
    CompactStringPool pool;
    for (std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{15}, kMostCarved,
                             kMostCarved + 1, std::size_t{100000}}) {
      texts.push_back(std::string(size, static_cast<char>('a' + texts.size())));
      kept.push_back(pool.Unique(texts.back()));
      EXPECT_EQ(kept.back().shared(), size > CompactString::kInlineCapacity) << size;
    }
    // Several slabs' worth, every third kept past the pool and the others
    // gone at once or with the pool.
    std::vector<CompactString> withThePool;
    for (int i = 0; i < 20000; ++i) {
      const std::string text = "10.20." + std::to_string(i) + ".1";
      CompactString s = pool.Unique(text);
      ASSERT_EQ(s, text);
      if (i % 3 == 0) {
        texts.push_back(text);
        kept.push_back(s);  // a counted copy
      } else if (i % 3 == 1) {
        withThePool.push_back(std::move(s));
      }
    }
  }
  ASSERT_EQ(kept.size(), texts.size());
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], texts[i]) << i;
  // Odd ones first, then the rest from the back.
  for (std::size_t i = 1; i < kept.size(); i += 2) kept[i] = CompactString();
  while (!kept.empty()) kept.pop_back();
}

}  // namespace
}  // namespace tallowmere::base
