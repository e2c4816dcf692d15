// The small text forms of the page: escaping, numbers, times and titles.
#include <gtest/gtest.h>

#include <limits>

#include "base/zone.h"
#include "render/html_escape.h"
#include "render/shortest_double.h"
#include "render/stamp.h"

namespace tallowmere::render {
namespace {

std::string escaped(std::string_view s) {
  std::string out;
  AppendEscaped(out, s);
  return out;
}

std::string stamp(const base::Instant& t) {
  std::string out;
  AppendStamp(out, t);
  return out;
}

TEST(AppendEscaped, EscapesMarkupQuotesPlusAndNul) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"", ""},
      {"plain text 123", "plain text 123"},
      {"a & b", "a &amp; b"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"x\" 'y'", "&#34;x&#34; &#39;y&#39;"},
      {"2025-03-01T00:00:00+01:00", "2025-03-01T00:00:00&#43;01:00"},
      {std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
      {"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80"},
      // Bytes that are not UTF-8 become U+FFFD one by one: a lone
      // continuation byte, a truncated sequence, an overlong "<".
      {"a\x80z", "a\xEF\xBF\xBDz"},
      {"\xE2\x86", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.in), c.want) << c.in;
}

// Values are looked at sixteen bytes at a time from sixteen bytes up: a byte
// that needs work is found wherever it stands, at the edges of each sixteen
// and in the last, overlapping ones, and so is the end of a clean value.
TEST(AppendEscaped, FindsTheByteThatNeedsWorkAnywhereInALongValue) {
  struct Case {
    std::string in;
    std::string want;
  } marks[] = {
      {"&", "&amp;"},       {"<", "&lt;"},  {">", "&gt;"}, {"\"", "&#34;"},          {"'", "&#39;"},
      {"+", "&#43;"},       {std::string(1, '\0'), "\xEF\xBF\xBD"}, {"\x80", "\xEF\xBF\xBD"},
      {"\xC3\xA9", "\xC3\xA9"}, {"\x7F", "\x7F"}, {"\x01", "\x01"},
  };
  for (std::size_t size = 1; size <= 49; ++size) {
    const std::string clean(size, 'a');
    EXPECT_EQ(escaped(clean), clean);
    for (std::size_t at = 0; at < size; ++at) {
      for (const Case& m : marks) {
        const std::string in = clean.substr(0, at) + m.in + clean.substr(at + 1);
        const std::string want = clean.substr(0, at) + m.want + clean.substr(at + 1);
        EXPECT_EQ(escaped(in), want) << size << " " << at;
      }
    }
  }
}

TEST(FormatShortest, PrintsShortestRoundTripInGeneralStyle) {
  struct Case {
    double in;
    std::string want;
  } cases[] = {
      {0, "0"},
      {20, "20"},
      {100, "100"},
      {70, "70"},
      {12.5, "12.5"},
      // The three-second window with a gap over its middle second.
      {100.0 / 3, "33.333333333333336"},
      {200.0 / 3, "66.66666666666667"},
      {100 - 200.0 / 3, "33.33333333333333"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00005, "5e-05"},
      {1.5e-7, "1.5e-07"},
      {1e-100, "1e-100"},
      {999999, "999999"},
      {999999.5, "999999.5"},
      {1000000, "1e+06"},
      {1234567, "1.234567e+06"},
      {1e21, "1e+21"},
      {-2.5, "-2.5"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatShortest(c.in), c.want) << c.want;
}

TEST(AppendStamp, PrintsInTheZoneTheTimeCarries) {
  const auto paris = base::LoadZone("Europe/Paris");
  const auto newYork = base::LoadZone("America/New_York");
  ASSERT_TRUE(paris.ok() && newYork.ok());
  const std::int64_t t = 1740787200;  // 2025-03-01T00:00:00Z
  EXPECT_EQ(stamp(base::Instant(t, 0, cctz::utc_time_zone())), "2025-03-01T00:00:00Z");
  EXPECT_EQ(stamp(base::Instant(t, 0, *paris)), "2025-03-01T01:00:00+01:00");
  EXPECT_EQ(stamp(base::Instant(t, 0, *newYork)), "2025-02-28T19:00:00-05:00");
  EXPECT_EQ(stamp(base::Instant(t, 500000000, cctz::utc_time_zone())), "2025-03-01T00:00:00.5Z");
  EXPECT_EQ(stamp(base::Instant(t, 123456789, cctz::utc_time_zone())), "2025-03-01T00:00:00.123456789Z");
  EXPECT_EQ(stamp(base::Instant(t, 1000, cctz::utc_time_zone())), "2025-03-01T00:00:00.000001Z");
  EXPECT_EQ(stamp(base::Instant::Zero()), "");
}

TEST(Label, TitlesFindingKinds) {
  EXPECT_EQ(label("developer_changed_production"), "Developer changed production");
  EXPECT_EQ(label("coverage_gap"), "Coverage gap");
  EXPECT_EQ(label("unknown_profile"), "Unknown profile");
  EXPECT_EQ(label("_x_"), "_x ");
  EXPECT_EQ(label("\xC3\xA9t\xC3\xA9_x"), "\xC3\x89t\xC3\xA9 x");
}

}  // namespace
}  // namespace tallowmere::render
