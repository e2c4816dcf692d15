#include "base/instant.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The text from the zone's own lookup, instant by instant, which the dates
// AppendRfc3339 keeps between calls must reproduce whatever came before.
std::string lookedUp(const Instant& t, bool withFraction) {
  const auto l = t.zone().lookup(cctz::time_point<cctz::seconds>(cctz::seconds(t.unixSeconds())));
  std::string out = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", l.cs.year(), l.cs.month(), l.cs.day(),
                                l.cs.hour(), l.cs.minute(), l.cs.second());
  if (withFraction && t.nanos() != 0) {
    std::string frac = fmt::format("{:09d}", t.nanos());
    while (frac.back() == '0') frac.pop_back();
    out += '.' + frac;
  }
  if (l.offset == 0) return out + 'Z';
  const int offset = l.offset < 0 ? -l.offset : l.offset;
  return out + fmt::format("{}{:02d}:{:02d}", l.offset < 0 ? '-' : '+', offset / 3600, offset / 60 % 60);
}

// Checks each instant in turn, in the order given, so that each is printed
// after those before it; gives the first few that differ.
std::vector<std::string> mismatches(const std::vector<Instant>& instants) {
  std::vector<std::string> wrong;
  for (const Instant& t : instants) {
    for (const bool withFraction : {true, false}) {
      const std::string expected = lookedUp(t, withFraction);
      std::string got = "[";
      AppendRfc3339(got, t, withFraction);
      if (got != "[" + expected && wrong.size() < 5) {
        wrong.push_back(fmt::format("{} {}: {} for {}", t.unixSeconds(), t.nanos(), got.substr(1), expected));
      }
    }
  }
  return wrong;
}

// Around every change of offset a zone enumerates up to 2040, forwards
// and backwards, and at times of year long past the last one it enumerates
// (its rule still changes the offset there), the same text as the lookup.
TEST(AppendRfc3339, KeptDatesGiveTheLookupsTextAcrossChangesOfOffset) {
  const char* const zones[] = {
      "Europe/Paris",      "America/New_York",  "Australia/Lord_Howe", "America/St_Johns", "Pacific/Apia",
      "Pacific/Kiritimati", "Europe/Dublin",    "Africa/Casablanca",   "America/Sao_Paulo", "Antarctica/Troll",
      "Europe/Amsterdam",  "Africa/Monrovia",   "Asia/Kolkata",        "Asia/Tokyo",        "UTC",
  };
  const std::int32_t nanos[] = {0, 1, 120000000, 500000000, 999999999};
  const std::int64_t around[] = {-86401, -86400, -3601, -3600, -2, -1, 0, 1, 2, 3599, 3600, 86399, 86400};
  const std::int64_t until2040 = 2208988800;
  for (const char* name : zones) {
    SCOPED_TRACE(name);
    const cctz::time_zone zone = Zone(name);
    std::vector<Instant> forwards;
    cctz::time_zone::civil_transition change;
    for (auto tp = cctz::time_point<cctz::seconds>(cctz::seconds(Instant::kZeroSeconds));
         zone.next_transition(tp, &change) && tp.time_since_epoch().count() < until2040;) {
      tp = zone.lookup(change.to).trans;
      for (const std::int64_t d : around) {
        const std::int64_t s = tp.time_since_epoch().count() + d;
        forwards.emplace_back(s, nanos[static_cast<std::size_t>(s) % std::size(nanos)], zone);
      }
    }
    // Every 20 minutes through the springs and autumns of 2999 to 3001, and
    // of 9998 and 9999.
    for (const std::int64_t year : {2999, 3000, 3001, 9998, 9999}) {
      for (const int month : {3, 10}) {
        const auto from = zone.lookup(cctz::civil_second(year, month, 20, 0, 0, 0)).pre.time_since_epoch().count();
        for (std::int64_t s = from; s < from + 14 * 86400; s += 1200) forwards.emplace_back(s, 0, zone);
      }
    }
    EXPECT_EQ(mismatches(forwards), std::vector<std::string>());
    const std::vector<Instant> backwards(forwards.rbegin(), forwards.rend());
    EXPECT_EQ(mismatches(backwards), std::vector<std::string>());
  }
}

// More zones in turn than a thread keeps dates of, fixed offsets among them
// (from Git), so that every date is looked up again and again.
TEST(AppendRfc3339, KeptDatesOfSeveralZonesInTurn) {
  const cctz::time_zone zones[] = {
      ParisZone(),
      cctz::fixed_time_zone(cctz::seconds(3600)),
      cctz::fixed_time_zone(cctz::seconds(-(5 * 3600 + 30 * 60))),
      cctz::fixed_time_zone(cctz::seconds(45)),
      cctz::utc_time_zone(),
      Zone("America/New_York"),
      Zone("Australia/Lord_Howe"),
  };
  std::vector<Instant> instants;
  // The weeks of spring and autumn 2024, every 7 minutes and 13 seconds.
  for (const std::int64_t from : {std::int64_t{1710979200}, std::int64_t{1729382400}}) {
    for (std::int64_t s = from; s < from + 21 * 86400; s += 433) {
      for (std::size_t z = 0; z < std::size(zones); ++z) {
        instants.emplace_back(s + static_cast<std::int64_t>(z), static_cast<std::int32_t>(s % 1000) * 1000, zones[z]);
      }
    }
  }
  EXPECT_EQ(mismatches(instants), std::vector<std::string>());
}

TEST(Instant, OffsetFollowsTheZoneRules) {
  const cctz::time_zone paris = ParisZone();
  EXPECT_EQ(FormatRfc3339(Instant(k20240301T10, 0, paris), false), "2024-03-01T11:00:00+01:00");
  EXPECT_EQ(FormatRfc3339(Instant(1719835200, 0, paris), false), "2024-07-01T14:00:00+02:00");
  EXPECT_EQ(FormatRfc3339(Instant(k20240301T10, 0, cctz::utc_time_zone()), false), "2024-03-01T10:00:00Z");
}

}  // namespace
}  // namespace tallowmere::base
