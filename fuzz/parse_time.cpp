// Fuzzes the extract timestamp reader. The first byte picks the configured
// zone; the rest is the text. Every outcome is checked against a slow
// reference that matches the forms with regular expressions and applies the
// clock-change rule literally, by printing readings as text; a successful
// result must also read back to the same instant from its RFC 3339 form.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "audit/ingest/parse_time.h"
#include "base/quote.h"
#include "base/zone.h"

namespace {

using tallowmere::audit::parseTime;

const cctz::time_zone& zoneFor(std::uint8_t b) {
  static const cctz::time_zone zones[] = {
      *tallowmere::base::LoadZone("UTC"),
      *tallowmere::base::LoadZone("Europe/Paris"),
      *tallowmere::base::LoadZone("Australia/Lord_Howe"),
      *tallowmere::base::LoadZone("America/New_York"),
  };
  return zones[b % 4];
}

[[noreturn]] void fail(const std::string& what) {
  fmt::print(stderr, "{}\n", what);
  std::abort();
}

bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// What parseTime must give: "<seconds>.<nanos>" or the error message.
std::string reference(const std::string& text, const cctz::time_zone& zone) {
  static const std::regex withOffset(
      "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{1,2}):([0-9]{2}):([0-9]{2})(?:[.,]([0-9]+))?(Z|([+-])([0-9]{2}):([0-9]{2}))");
  static const std::regex isoLocal("([0-9]{4})-([0-9]{2})-([0-9]{2}) +([0-9]{1,2}):([0-9]{2}):([0-9]{2})(?:[.,]([0-9]+))?");
  static const std::regex db2("([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{1,2})\\.([0-9]{2})\\.([0-9]{2})(?:[.,]([0-9]+))?");
  const std::string invalid =
      "invalid timestamp " + tallowmere::base::Quote(text) + "; expected ISO timestamp or Db2 timestamp";

  std::smatch m;
  const bool offsetForm = std::regex_match(text, m, withOffset);
  if (!offsetForm && !std::regex_match(text, m, isoLocal) && !std::regex_match(text, m, db2)) return invalid;
  const auto num = [&](int i) { return std::stol(m[i].str()); };
  const long y = num(1), mo = num(2), d = num(3), h = num(4), mi = num(5), s = num(6);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] + (mo == 2 && leap(y) ? 1 : 0) || h > 23 || mi > 59 || s > 59) {
    return invalid;
  }
  std::string frac = m[7].matched ? m[7].str() : "";
  if (frac.size() > 9) frac.resize(9);
  const long nanos = frac.empty() ? 0 : std::stol(frac + std::string(9 - frac.size(), '0'));
  const cctz::civil_second reading(y, static_cast<int>(mo), static_cast<int>(d), static_cast<int>(h),
                                   static_cast<int>(mi), static_cast<int>(s));

  if (offsetForm) {
    long offset = 0;
    if (m[9].matched) {
      if (num(10) > 23 || num(11) > 59) return invalid;
      offset = (num(10) * 3600 + num(11) * 60) * (m[9].str() == "-" ? -1 : 1);
    }
    const auto t = cctz::convert(reading, cctz::utc_time_zone()) - cctz::seconds(offset);
    return fmt::format("{}.{}", t.time_since_epoch().count(), nanos);
  }

  const auto print = [&](const cctz::civil_second& cs) {
    std::string out = fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", cs.year(), cs.month(), cs.day(),
                                  cs.hour(), cs.minute(), cs.second());
    if (nanos != 0) {
      std::string f = fmt::format("{:09d}", nanos);
      while (f.back() == '0') f.pop_back();
      out += "." + f;
    }
    return out;
  };
  const auto t = zone.lookup(reading).pre;
  const std::string own = print(zone.lookup(t).cs);
  if (own != print(reading)) return "nonexistent local time; supply an explicit UTC offset";
  for (const long shift : {-7200L, -3600L, -1800L, 1800L, 3600L, 7200L}) {
    if (print(zone.lookup(t + cctz::seconds(shift)).cs) == own) {
      return "ambiguous local time; supply an explicit UTC offset";
    }
  }
  return fmt::format("{}.{}", t.time_since_epoch().count(), nanos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const cctz::time_zone& zone = zoneFor(data[0]);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto got = parseTime(text, zone);

  // The regular expressions recurse per character; long texts only get the
  // cheap checks.
  if (text.size() <= 96) {
    const std::string want = reference(text, zone);
    const std::string have = got.ok() ? fmt::format("{}.{}", got->unixSeconds(), got->nanos()) : got.error();
    if (have != want) fail(fmt::format("{:?}: got {} want {}", text, have, want));
  }
  if (!got.ok()) return 0;

  if (got->zone() != zone) fail("result not in the configured zone");
  if (got->nanos() < 0 || got->nanos() > 999999999) fail("nanoseconds out of range");
  // Read back the printed form. RFC 3339 offsets have no seconds, and years
  // outside 0000-9999 do not print in four digits: those are left out.
  const std::string printed = tallowmere::base::FormatRfc3339(*got, true);
  const auto lookup = zone.lookup(cctz::time_point<cctz::seconds>(cctz::seconds(got->unixSeconds())));
  if (lookup.offset % 60 == 0 && lookup.cs.year() >= 0 && lookup.cs.year() <= 9999) {
    const auto again = parseTime(printed, zone);
    if (!again.ok()) fail(printed + ": " + again.error());
    if (*again != *got) fail(printed + " reads back differently");
  }
  return 0;
}
