#include "base/instant.h"

#include <gtest/gtest.h>

#include <string>

#include "support/zones.h"

namespace tallowmere::base {
namespace {

using tallowmere::testing::ParisZone;
using tallowmere::testing::Zone;

constexpr std::int64_t k20240301T10 = 1709287200;  // 2024-03-01T10:00:00Z

TEST(Instant, ZeroIsTheFirstMomentOfYearOne) {
  const Instant zero;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_TRUE(Instant::Zero().IsZero());
  EXPECT_EQ(zero, Instant::Zero());
  EXPECT_EQ(FormatRfc3339(zero, true), "0001-01-01T00:00:00Z");
  // Whatever zone it is shown in, it is still unset.
  EXPECT_TRUE(zero.In(ParisZone()).IsZero());
  EXPECT_FALSE(Instant(Instant::kZeroSeconds, 1, cctz::utc_time_zone()).IsZero());
  EXPECT_FALSE(Instant(0, 0, cctz::utc_time_zone()).IsZero());
  EXPECT_LT(zero, Instant(0, 0, cctz::utc_time_zone()));
}

TEST(Instant, ComparesByThePointInTimeAlone) {
  const Instant utc(k20240301T10, 0, cctz::utc_time_zone());
  const Instant paris = utc.In(ParisZone());
  const Instant newYork = utc.In(Zone("America/New_York"));
  EXPECT_EQ(utc, paris);
  EXPECT_EQ(paris, newYork);
  EXPECT_EQ(FormatRfc3339(utc, false), "2024-03-01T10:00:00Z");
  EXPECT_EQ(FormatRfc3339(paris, false), "2024-03-01T11:00:00+01:00");
  EXPECT_EQ(FormatRfc3339(newYork, false), "2024-03-01T05:00:00-05:00");

  const Instant later(k20240301T10, 1, Zone("Asia/Tokyo"));
  EXPECT_LT(paris, later);
  EXPECT_GT(later, newYork);
  EXPECT_NE(later, utc);
  EXPECT_LT(Instant(k20240301T10 - 1, 999999999, cctz::utc_time_zone()), paris);
}

TEST(Instant, DifferenceBorrowsFromTheSeconds) {
  const Instant a(100, 250000000, cctz::utc_time_zone());
  const Instant b(98, 750000000, ParisZone());
  const Duration d = a - b;
  EXPECT_EQ(d.seconds, 1);
  EXPECT_EQ(d.nanos, 500000000);
  EXPECT_DOUBLE_EQ(d.Seconds(), 1.5);
  const Duration back = b - a;
  EXPECT_EQ(back.seconds, -2);
  EXPECT_EQ(back.nanos, 500000000);
}

TEST(FormatRfc3339, OwnZoneOffsetAndFraction) {
  const struct {
    std::int64_t seconds;
    std::int32_t nanos;
    const char* zone;
    const char* withFraction;
    const char* without;
  } cases[] = {
      {0, 0, "UTC", "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
      {k20240301T10, 500000000, "UTC", "2024-03-01T10:00:00.5Z", "2024-03-01T10:00:00Z"},
      {k20240301T10, 120000000, "Europe/Paris", "2024-03-01T11:00:00.12+01:00", "2024-03-01T11:00:00+01:00"},
      {k20240301T10, 1, "Europe/Paris", "2024-03-01T11:00:00.000000001+01:00", "2024-03-01T11:00:00+01:00"},
      {k20240301T10, 999999999, "America/New_York", "2024-03-01T05:00:00.999999999-05:00",
       "2024-03-01T05:00:00-05:00"},
      {k20240301T10, 0, "America/St_Johns", "2024-03-01T06:30:00-03:30", "2024-03-01T06:30:00-03:30"},
      {k20240301T10, 0, "Asia/Kolkata", "2024-03-01T15:30:00+05:30", "2024-03-01T15:30:00+05:30"},
      {k20240301T10, 0, "Europe/London", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z"},
      {-1, 0, "UTC", "1969-12-31T23:59:59Z", "1969-12-31T23:59:59Z"},
      {-62167219200, 0, "UTC", "0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {-62162121600, 0, "UTC", "0000-02-29T00:00:00Z", "0000-02-29T00:00:00Z"},
      {253402300799, 100, "UTC", "9999-12-31T23:59:59.0000001Z", "9999-12-31T23:59:59Z"},
      {253402300799 - 3600, 0, "Europe/Paris", "9999-12-31T23:59:59+01:00", "9999-12-31T23:59:59+01:00"},
  };
  for (const auto& c : cases) {
    const Instant t(c.seconds, c.nanos, Zone(c.zone));
    EXPECT_EQ(FormatRfc3339(t, true), c.withFraction);
    EXPECT_EQ(FormatRfc3339(t, false), c.without);
  }
}

TEST(Instant, OffsetFollowsTheZoneRules) {
  const cctz::time_zone paris = ParisZone();
  EXPECT_EQ(Instant(k20240301T10, 0, paris).OffsetSeconds(), 3600);
  EXPECT_EQ(Instant(1719835200, 0, paris).OffsetSeconds(), 7200);  // 2024-07-01T12:00:00Z
  EXPECT_EQ(Instant(k20240301T10, 0, cctz::utc_time_zone()).OffsetSeconds(), 0);
}

}  // namespace
}  // namespace tallowmere::base
