#include "base/instant.h"

#include <fmt/format.h>

#include <chrono>

namespace tallowmere::base {

namespace {
cctz::time_point<cctz::seconds> timePoint(std::int64_t unixSeconds) {
  return cctz::time_point<cctz::seconds>(cctz::seconds(unixSeconds));
}
}  // namespace

int Instant::OffsetSeconds() const { return zone_.lookup(timePoint(seconds_)).offset; }

std::string FormatRfc3339(const Instant& t, bool withFraction) {
  const auto tp = timePoint(t.unixSeconds());
  const auto lookup = t.zone().lookup(tp);
  const cctz::civil_second& cs = lookup.cs;
  std::string out = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", cs.year(), cs.month(), cs.day(),
                                cs.hour(), cs.minute(), cs.second());
  if (withFraction && t.nanos() != 0) {
    std::string frac = fmt::format("{:09d}", t.nanos());
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += '.';
    out += frac;
  }
  int offset = lookup.offset;
  if (offset == 0) {
    out += 'Z';
  } else {
    const char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    out += fmt::format("{}{:02d}:{:02d}", sign, offset / 3600, (offset / 60) % 60);
  }
  return out;
}

}  // namespace tallowmere::base
