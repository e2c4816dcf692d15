#pragma once

#include <cctz/time_zone.h>

#include <compare>
#include <cstdint>
#include <string>

namespace tallowmere::base {

// A span of time as whole seconds and a nanosecond remainder in [0, 1e9).
struct Duration {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;

  // Whole seconds plus the remainder divided by 1e9, as the page and the
  // summary measure the window.
  double Seconds() const { return static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9; }
};

// A point in time with nanosecond resolution, together with the zone it prints
// in (a named IANA zone or a fixed offset). Comparisons use the point in time
// alone. Seconds are counted from 1970 in 64 bits with a separate nanosecond
// field, so every year from 0000 to 9999 is exact.
//
// The default value is the zero instant, 0001-01-01T00:00:00Z, which marks a
// time as unset and is never printed.
class Instant {
 public:
  Instant() = default;
  Instant(std::int64_t unixSeconds, std::int32_t nanos, cctz::time_zone zone)
      : seconds_(unixSeconds), nanos_(nanos), zone_(zone) {}

  static Instant Zero() { return Instant(); }

  std::int64_t unixSeconds() const { return seconds_; }
  std::int32_t nanos() const { return nanos_; }
  const cctz::time_zone& zone() const { return zone_; }

  bool IsZero() const { return seconds_ == kZeroSeconds && nanos_ == 0; }

  // The same point in time, printed in another zone.
  Instant In(cctz::time_zone zone) const { return Instant(seconds_, nanos_, zone); }

  friend bool operator==(const Instant& a, const Instant& b) {
    return a.seconds_ == b.seconds_ && a.nanos_ == b.nanos_;
  }
  friend std::strong_ordering operator<=>(const Instant& a, const Instant& b) {
    if (auto c = a.seconds_ <=> b.seconds_; c != 0) return c;
    return a.nanos_ <=> b.nanos_;
  }

  friend Duration operator-(const Instant& a, const Instant& b) {
    Duration d{a.seconds_ - b.seconds_, a.nanos_ - b.nanos_};
    if (d.nanos < 0) {
      d.nanos += 1000000000;
      d.seconds -= 1;
    }
    return d;
  }

  // Unix seconds of 0001-01-01T00:00:00Z.
  static constexpr std::int64_t kZeroSeconds = -62135596800;

 private:
  std::int64_t seconds_ = kZeroSeconds;
  std::int32_t nanos_ = 0;
  cctz::time_zone zone_ = cctz::utc_time_zone();
};

// RFC 3339 in the instant's own zone: "Z" for a zero offset, else +hh:mm or
// -hh:mm. With fraction, up to nine digits without trailing zeros (none when
// zero); without, the fraction is cut off.
std::string FormatRfc3339(const Instant& t, bool withFraction);
// The same text, appended to out. Each thread keeps the last few local dates
// it printed, each with the instants that share its date and offset, so that
// a run of times from the same days looks nothing up in their zone.
void AppendRfc3339(std::string& out, const Instant& t, bool withFraction);

}  // namespace tallowmere::base
