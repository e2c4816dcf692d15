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

}  // namespace
}  // namespace tallowmere::base
