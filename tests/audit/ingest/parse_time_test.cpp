/*
 * Pins down which timestamp texts are accepted, the instant they give in a configured zone, and
 * the exact error for the rest. Tables of cases run through one shared checker, a table to a zone.
 * A text with Z or an offset fixes its instant by itself; one without is resolved in the zone, and
 * refused if the clocks skip that reading or if a nearby shift shows it to happen twice. That last
 * rule is also compared with a slower, literal version of itself around the clock changes of
 * sixteen zones.
 */
#include "audit/ingest/parse_time.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/zones.h"

namespace tallowmere::audit {
namespace {

using tallowmere::testing::ParisZone;
using tallowmere::testing::Zone;

// Messages are compared in full, and referenceParse returns these same constants, so new wording
// in the parser has to be matched here.
constexpr const char* kNonexistent = "nonexistent local time; supply an explicit UTC offset";
constexpr const char* kAmbiguous = "ambiguous local time; supply an explicit UTC offset";

std::string invalidMessage(const std::string& quoted) {
  return "invalid timestamp " + quoted + "; expected ISO timestamp or Db2 timestamp";
}

// One text and what it must give: the instant as printed in the configured
// zone (RFC 3339 with fraction), or else the error message.
struct Case {
  std::string text;
  std::string shown;
  // Empty means that the text has to be accepted; check picks its branch by this field alone.
  std::string error;
};

Case ok(std::string text, std::string shown) { return {std::move(text), std::move(shown), ""}; }
Case fails(std::string text, std::string error) { return {std::move(text), "", std::move(error)}; }
// Sets the text between quotes as it stands, so it suits texts that the message shows unescaped;
// those with a tab go through fails with the escaped form written out. quoted is built first
// because text is then moved away.
Case invalid(std::string text) {
  std::string quoted = "\"" + text + "\"";
  return {std::move(text), "", invalidMessage(quoted)};
}

void check(const char* zoneName, const std::vector<Case>& cases) {
  const cctz::time_zone z = Zone(zoneName);
  for (const Case& c : cases) {
    const auto got = parseTime(c.text, z);
    if (c.error.empty()) {
      // A wrong outcome leaves check at once, so the later cases of that table are not run, and
      // *got is not read without a value. A wrong instant is noted and the loop goes on.
      ASSERT_TRUE(got.ok()) << zoneName << " " << c.text << ": " << got.error();
      EXPECT_EQ(base::FormatRfc3339(*got, true), c.shown) << zoneName << " " << c.text;
      // The configured zone is kept even when the text has its own offset: in the Paris table
      // "2024-03-01T12:30:00+02:30" is 10:00 UTC and is shown as 11:00:00+01:00.
      EXPECT_EQ(got->zone(), z) << zoneName << " " << c.text;
    } else {
      ASSERT_FALSE(got.ok()) << zoneName << " " << c.text << " gave " << base::FormatRfc3339(*got, true);
      EXPECT_EQ(got.error(), c.error) << zoneName << " " << c.text;
    }
  }
}

TEST(ParseTime, EuropeParis) {
  // The form with T needs Z or an offset; those with a blank or a hyphen before the hour refuse
  // both. An offset settles a repeated reading: 02:30 on 27 October is 00:30 UTC at +02:00 and
  // 01:30 UTC at +01:00. It also gives sense to a skipped one: 02:30 at +01:00 on 31 March is
  // 01:30 UTC, shown as 03:30.
  check("Europe/Paris", {
      ok("2024-03-01T10:00:00Z", "2024-03-01T11:00:00+01:00"),
      ok("2024-03-01 11:00:00", "2024-03-01T11:00:00+01:00"),
      ok("2024-03-01-11.00.00.000000", "2024-03-01T11:00:00+01:00"),
      ok("2024-03-01T12:30:00+02:30", "2024-03-01T11:00:00+01:00"),
      ok("2024-03-01T06:00:00-04:00", "2024-03-01T11:00:00+01:00"),
      ok("2024-03-01T10:00:00-00:00", "2024-03-01T11:00:00+01:00"),
      ok("2024-03-01T9:00:00Z", "2024-03-01T10:00:00+01:00"),
      invalid("2024-03-01T11:00:00"),
      invalid("2024-03-01 11:00:00Z"),
      invalid("2024-03-01-11.00.00Z"),
      invalid("2024-03-01 11:00:00+01:00"),
      invalid("2024-03-01t10:00:00Z"),
      invalid("2024-03-01T10:00:00z"),
      invalid("2024-03-01T10:00:00+24:00"),
      invalid("2024-03-01T10:00:00+01:60"),
      invalid("2024-03-01T10:00:00+0100"),
      invalid("2024-03-01T10:00:00+01"),
      invalid("2024-03-01T10:00:00+1:00"),
      invalid("2024-03-01T10:00:00Z "),
      // Spring forward: 02:00 to 02:59:59 do not exist.
      ok("2024-03-31 01:59:59.999999999", "2024-03-31T01:59:59.999999999+01:00"),
      fails("2024-03-31 02:00:00", kNonexistent),
      fails("2024-03-31 02:30:00", kNonexistent),
      fails("2024-03-31-02.59.59.999", kNonexistent),
      ok("2024-03-31 03:00:00", "2024-03-31T03:00:00+02:00"),
      // Fall back: 02:00 to 02:59:59 happen twice.
      ok("2024-10-27 01:59:59", "2024-10-27T01:59:59+02:00"),
      fails("2024-10-27 02:00:00", kAmbiguous),
      fails("2024-10-27 02:30:00", kAmbiguous),
      fails("2024-10-27-02.30.00", kAmbiguous),
      fails("2024-10-27 2:59:59,5", kAmbiguous),
      ok("2024-10-27 03:00:00", "2024-10-27T03:00:00+01:00"),
      ok("2024-10-27T02:30:00+02:00", "2024-10-27T02:30:00+02:00"),
      ok("2024-10-27T02:30:00+01:00", "2024-10-27T02:30:00+01:00"),
      ok("2024-03-31T02:30:00+01:00", "2024-03-31T03:30:00+02:00"),
      // Calendar ranges.
      ok("2024-02-29 00:00:00", "2024-02-29T00:00:00+01:00"),
      ok("2000-02-29 00:00:00", "2000-02-29T00:00:00+01:00"),
      invalid("2023-02-29 00:00:00"),
      invalid("1900-02-29 00:00:00"),
      invalid("2024-04-31 00:00:00"),
      invalid("2024-13-01 00:00:00"),
      invalid("2024-00-01 00:00:00"),
      invalid("2024-01-00 00:00:00"),
      invalid("2024-01-01 24:00:00"),
      invalid("2024-01-01 00:60:00"),
      invalid("2024-01-01 00:00:60"),
      invalid("2024-01-01-24.00.00"),
      ok("2024-12-31 23:59:59", "2024-12-31T23:59:59+01:00"),
      // Hour of one or two digits; blanks but no tab between date and time.
      ok("2024-01-01 7:05:00", "2024-01-01T07:05:00+01:00"),
      ok("2024-01-01   7:05:00", "2024-01-01T07:05:00+01:00"),
      ok("2024-01-01-7.05.00", "2024-01-01T07:05:00+01:00"),
      invalid("2024-01-01 007:05:00"),
      invalid("2024-01-01 07:5:00"),
      invalid("2024-01-01 07:05:0"),
      invalid("2024-1-01 07:05:00"),
      invalid("2024-01-1 07:05:00"),
      invalid("24-01-01 07:05:00"),
      invalid("02024-01-01 07:05:00"),
      fails("2024-01-01\t07:05:00", invalidMessage(R"("2024-01-01\t07:05:00")")),
      fails("2024-01-01 \t07:05:00", invalidMessage(R"("2024-01-01 \t07:05:00")")),
      invalid("2024-01-0107:05:00"),
      invalid("2024-01-01 07.05.00"),
      invalid("2024-01-01-07:05:00"),
      invalid("2024-01-01-07.05:00"),
      invalid("2024/01/01 07:05:00"),
      invalid(" 2024-01-01 07:05:00"),
      invalid("2024-01-01 07:05:00 "),
      invalid("2024-01-01"),
      invalid("2024-01-01 "),
      invalid("2024-01-01 07:05"),
      // Fractions: full stop or comma, nine digits kept, the rest ignored.
      ok("2024-01-01-07.05.00,5", "2024-01-01T07:05:00.5+01:00"),
      ok("2024-01-01 07:05:00.5", "2024-01-01T07:05:00.5+01:00"),
      ok("2024-01-01 07:05:00.500000", "2024-01-01T07:05:00.5+01:00"),
      ok("2024-01-01 07:05:00.000000001", "2024-01-01T07:05:00.000000001+01:00"),
      ok("2024-01-01 07:05:00.123456789999", "2024-01-01T07:05:00.123456789+01:00"),
      ok("2024-01-01T07:05:00,999999999999Z", "2024-01-01T08:05:00.999999999+01:00"),
      ok("2024-01-01 07:05:00.0", "2024-01-01T07:05:00+01:00"),
      invalid("2024-01-01 07:05:00."),
      invalid("2024-01-01 07:05:00,"),
      invalid("2024-01-01 07:05:00.5.5"),
      invalid("2024-01-01 07:05:00.5 "),
      invalid("2024-01-01T07:05:00.Z"),
      // Digits are ASCII only (a full-width one here).
      invalid("2024-01-01 0\xef\xbc\x97:05:00"),
  });
}

TEST(ParseTime, AmericaNewYork) {
  // The gap runs from 02:00 up to 03:00 on 10 March, the repeat from 01:00 up to 02:00 on 3
  // November. The readings just outside them must pass, so a limit that is off by a second shows.
  check("America/New_York", {
      ok("2024-07-01T12:00:00Z", "2024-07-01T08:00:00-04:00"),
      ok("2024-01-15 08:00:00", "2024-01-15T08:00:00-05:00"),
      ok("2024-03-10 01:59:59", "2024-03-10T01:59:59-05:00"),
      fails("2024-03-10 02:00:00", kNonexistent),
      fails("2024-03-10-02.30.00", kNonexistent),
      ok("2024-03-10 03:00:00", "2024-03-10T03:00:00-04:00"),
      ok("2024-11-03 00:59:59", "2024-11-03T00:59:59-04:00"),
      fails("2024-11-03 01:00:00", kAmbiguous),
      fails("2024-11-03 1:30:00", kAmbiguous),
      fails("2024-11-03-01.59.59.999999", kAmbiguous),
      ok("2024-11-03 02:00:00", "2024-11-03T02:00:00-05:00"),
      ok("2024-11-03T01:30:00-04:00", "2024-11-03T01:30:00-04:00"),
      ok("2024-11-03T01:30:00-05:00", "2024-11-03T01:30:00-05:00"),
      invalid("2024-11-03T01:30:00"),
  });
}

// Lord Howe Island moves its clocks by half an hour, so a repeat is found
// only by the half-hour shifts.
TEST(ParseTime, AustraliaLordHowe) {
  // At +11:00, 01:30 on 7 April is 14:30 UTC; at 15:00 UTC the clock, now at +10:30, reads 01:30
  // again. A shift of one hour would read 02:00 and miss it.
  check("Australia/Lord_Howe", {
      ok("2024-01-10T00:00:00Z", "2024-01-10T11:00:00+11:00"),
      ok("2024-06-10T00:00:00Z", "2024-06-10T10:30:00+10:30"),
      ok("2024-04-07 01:29:59", "2024-04-07T01:29:59+11:00"),
      fails("2024-04-07 01:30:00", kAmbiguous),
      fails("2024-04-07-01.59.59", kAmbiguous),
      ok("2024-04-07 02:00:00", "2024-04-07T02:00:00+10:30"),
      ok("2024-10-06 01:59:59", "2024-10-06T01:59:59+10:30"),
      fails("2024-10-06 02:00:00", kNonexistent),
      fails("2024-10-06 02:29:59", kNonexistent),
      ok("2024-10-06 02:30:00", "2024-10-06T02:30:00+11:00"),
      ok("2024-04-07T01:45:00+11:00", "2024-04-07T01:45:00+11:00"),
      ok("2024-04-07T01:45:00+10:30", "2024-04-07T01:45:00+10:30"),
  });
}

TEST(ParseTime, Utc) {
  // UTC has no clock changes, so readings refused for Paris are plain instants here. The offset
  // cases cross into another day or year: 23:30 at -01:00 on 31 December is 00:30 on 1 January.
  check("UTC", {
      ok("2024-03-31 02:30:00", "2024-03-31T02:30:00Z"),
      ok("2024-10-27 02:30:00", "2024-10-27T02:30:00Z"),
      ok("2024-10-27-02.30.00", "2024-10-27T02:30:00Z"),
      ok("2024-03-01T11:00:00+01:00", "2024-03-01T10:00:00Z"),
      ok("2024-03-01T00:30:00+01:00", "2024-02-29T23:30:00Z"),
      ok("2024-12-31T23:30:00-01:00", "2025-01-01T00:30:00Z"),
      // Years run from 0000 (a leap year by the Gregorian rule) to 9999.
      ok("0000-01-01 00:00:00", "0000-01-01T00:00:00Z"),
      ok("0000-02-29-12.00.00", "0000-02-29T12:00:00Z"),
      ok("9999-12-31 23:59:59.999999999", "9999-12-31T23:59:59.999999999Z"),
      ok("9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"),
      ok("1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.5Z"),
      invalid("2024-01-01T07:05:00"),
  });
}

// A zone whose daylight saving time is two hours: the repeat is found by the
// two-hour shifts.
TEST(ParseTime, TwoHourChange) {
  // At +02:00, 01:00 on 27 October is 23:00 UTC of the day before; two hours later, at 01:00 UTC,
  // the clock reads 01:00 again.
  check("Antarctica/Troll", {
      ok("2024-10-27 00:59:59", "2024-10-27T00:59:59+02:00"),
      fails("2024-10-27 01:00:00", kAmbiguous),
      fails("2024-10-27 02:59:59", kAmbiguous),
      ok("2024-10-27 03:00:00", "2024-10-27T03:00:00Z"),
      fails("2024-03-31 01:30:00", kNonexistent),
      fails("2024-03-31 02:59:59", kNonexistent),
  });
}

// Casey went back three hours in 2010: its repeated readings lie beyond the
// shifts tried, so they are accepted, as the earlier instant.
TEST(ParseTime, RepeatBeyondTheShiftsIsAccepted) {
  // 23:30 on 4 March comes at 12:30 UTC and again at 15:30 UTC. The widest shift is two hours, so
  // the second goes unseen and the first, at +11:00, is given.
  check("Antarctica/Casey", {
      ok("2010-03-04 23:30:00", "2010-03-04T23:30:00+11:00"),
      ok("2010-03-05 01:59:59", "2010-03-05T01:59:59+11:00"),
      ok("2010-03-05 02:00:00", "2010-03-05T02:00:00+08:00"),
  });
}

TEST(ParseTime, InstantsOfEqualMomentsCompareEqual) {
  const cctz::time_zone paris = ParisZone();
  const auto a = parseTime("2024-03-01T10:00:00Z", paris);
  const auto b = parseTime("2024-03-01 11:00:00", paris);
  const auto c = parseTime("2024-03-01-11.00.00.000000", paris);
  // The same moment read in another zone: equality goes by the moment and leaves the zone out,
  // while printing still follows the zone.
  const auto utc = parseTime("2024-03-01 10:00:00", cctz::utc_time_zone());
  ASSERT_TRUE(a.ok() && b.ok() && c.ok() && utc.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, *c);
  EXPECT_EQ(*a, *utc);
  EXPECT_EQ(a->unixSeconds(), 1709287200);
  EXPECT_EQ(base::FormatRfc3339(*utc, true), "2024-03-01T10:00:00Z");
}

TEST(ParseTime, InvalidMessageQuotesTheText) {
  const cctz::time_zone paris = ParisZone();
  // Quotes, backslashes, control characters, broken UTF-8 and the no-break space come out escaped;
  // an accented letter stays as it is. The no-break space literal is written in two pieces because
  // its hex escape would otherwise take in the digits after it.
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"yesterday", "\"yesterday\""},
      {"2024\"01\\01", R"("2024\"01\\01")"},
      {"2024-01-01\t07:05:00", R"("2024-01-01\t07:05:00")"},
      {std::string("2024\x01\x7f", 6), R"("2024\x01\x7f")"},
      {"2024\xff", R"("2024\xff")"},
      {"2024-01-01\xc2\xa0" "07:05:00", R"("2024-01-01\u00a007:05:00")"},
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
  };
  for (const auto& c : cases) {
    const auto got = parseTime(c.text, paris);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error(), invalidMessage(c.quoted));
  }
}

// The rule written out literally: resolve the reading, print the
// reading of the result and of that result moved by each of the six shifts,
// and compare the texts.
std::string referenceParse(const cctz::civil_second& reading, const cctz::time_zone& z) {
  const auto print = [](const cctz::civil_second& cs) {
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", cs.year(), cs.month(), cs.day(), cs.hour(),
                       cs.minute(), cs.second());
  };
  // pre is the earlier instant of a repeated reading. For a skipped one it applies the offset from
  // before the change: 02:30 in Paris on 31 March 2024 becomes 01:30 UTC, which reads 03:30 and so
  // differs from the reading asked for.
  const auto t = z.lookup(reading).pre;
  const std::string own = print(z.lookup(t).cs);
  if (own != print(reading)) return kNonexistent;
  using std::chrono::hours;
  using std::chrono::minutes;
  // For 02:30 in Paris on 27 October 2024, t is 00:30 UTC, and t plus one hour reads 02:30 again,
  // hence ambiguous.
  for (const cctz::seconds shift : {cctz::seconds(-hours(2)), cctz::seconds(-hours(1)), cctz::seconds(-minutes(30)),
                                    cctz::seconds(minutes(30)), cctz::seconds(hours(1)), cctz::seconds(hours(2))}) {
    if (print(z.lookup(t + shift).cs) == own) return kAmbiguous;
  }
  return std::to_string(t.time_since_epoch().count());
}

// Around every clock change of zones with unusual histories (changes of
// twenty minutes, of three hours, of a whole day, changes close together),
// the quick resolution gives what the literal rule gives.
TEST(ParseTime, MatchesLiteralRuleAroundEveryTransition) {
  const char* const zones[] = {
      "Europe/Paris",     "America/New_York", "Australia/Lord_Howe", "Antarctica/Troll",
      "Antarctica/Casey", "Pacific/Apia",     "Pacific/Kwajalein",   "America/Juneau",
      "Europe/Amsterdam", "Europe/Moscow",    "Asia/Kolkata",        "America/St_Johns",
      "Africa/Casablanca", "Europe/Dublin",   "Antarctica/Macquarie", "Asia/Tehran",
  };
  long checked = 0;
  for (const char* name : zones) {
    const cctz::time_zone z = Zone(name);
    auto tp = cctz::convert(cctz::civil_second(1850, 1, 1, 0, 0, 0), cctz::utc_time_zone());
    const auto stop = cctz::convert(cctz::civil_second(2100, 1, 1, 0, 0, 0), cctz::utc_time_zone());
    cctz::time_zone::civil_transition tr;
    // next_transition looks strictly after tp and returns false once the zone has no further
    // change.
    while (tp < stop && z.next_transition(tp, &tr)) {
      // from and to are the clock readings on either side of the jump: 02:00 and 03:00 for Paris
      // in spring, 03:00 and 02:00 in autumn. The gap or the repeat lies between them.
      for (const cctz::civil_second base : {tr.from, tr.to}) {
        // Offsets in seconds from both readings, chosen at and close to the half hour, hour and
        // two hours of the shifts, where a wrong limit would show.
        for (const long delta : {-7200L, -3601L, -3600L, -1800L, -1L, 0L, 1L, 1799L, 1800L, 3599L, 3600L, 7200L}) {
          const cctz::civil_second reading = base + delta;
          const std::string text = fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", reading.year(),
                                               reading.month(), reading.day(), reading.hour(), reading.minute(),
                                               reading.second());
          const auto got = parseTime(text, z);
          const std::string want = referenceParse(reading, z);
          // Seconds or message as text, the form referenceParse returns, so one comparison covers
          // instants and both errors.
          const std::string have = got.ok() ? std::to_string(got->unixSeconds()) : got.error();
          ASSERT_EQ(have, want) << name << " " << text;
          ++checked;
        }
      }
      // Moves to the moment of the change just checked; without this the same change would be
      // found again without end.
      tp = z.lookup(tr.to).trans;
    }
  }
  // A change gives 2 * 12 = 24 readings, so this asks for at least 417 changes and fails if the
  // loops ran over little or nothing.
  EXPECT_GT(checked, 10000);
}

// Far beyond the transitions written in the zone files the rule that
// continues them still yields clock changes.
TEST(ParseTime, FarFutureClockChanges) {
  // 31 October and 28 March 9999 are the last Sundays of their months, the days on which the
  // continued rule changes the clocks.
  check("Europe/Paris", {
      fails("9999-10-31 02:30:00", kAmbiguous),
      fails("9999-03-28 02:30:00", kNonexistent),
      ok("9999-07-01 12:00:00", "9999-07-01T12:00:00+02:00"),
  });
}

}  // namespace
}  // namespace tallowmere::audit
