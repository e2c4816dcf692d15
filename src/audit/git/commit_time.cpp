/*
 * Parses a commit's timestamp by fixed positions into an instant that carries its own zone. The
 * date and time are read first, then the fraction and the offset, and the calendar ranges are
 * checked only once the whole text has the right shape. Zones come from a small cache in each
 * thread, so parsing threads share no state here.
 */
#include "audit/git/commit_time.h"

#include <array>
#include <cstdint>

#include "audit/calendar.h"
#include "base/quote.h"

namespace tallowmere::audit {

namespace {

// Reads exactly n digits; out is written only on success. Callers ask for at most 4, so int cannot
// overflow.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// Building a fixed-offset zone goes through cctz's registry; a history uses
// few offsets, so the last ones are kept at hand.
cctz::time_zone zoneFor(int offsetSeconds) {
  struct Slot {
    int offset;
    cctz::time_zone zone;
  };
  thread_local std::array<Slot, 8> cache{};
  thread_local std::size_t used = 0, next = 0;
  for (std::size_t i = 0; i < used; ++i) {
    if (cache[i].offset == offsetSeconds) return cache[i].zone;
  }
  const cctz::time_zone zone = cctz::fixed_time_zone(cctz::seconds(offsetSeconds));
  // Slots are reused in turn: a ninth distinct offset overwrites the first one stored.
  cache[next] = Slot{offsetSeconds, zone};
  next = (next + 1) % cache.size();
  if (used < cache.size()) ++used;
  return zone;
}

}  // namespace

base::Result<base::Instant> parseCommitTime(std::string_view text) {
  // Built only on failure: this runs once per commit of the history.
  auto bad = [text](std::string_view reason = {}) {
    std::string message = "parsing time " + base::Quote(text) + " as RFC 3339";
    if (!reason.empty()) message.append(": ").append(reason);
    return base::Fail(std::move(message));
  };
  int year, month, day, hour, minute, second;
  // The length test comes before the first text[4], so every fixed index is in bounds.
  if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
      !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':' ||
      !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second)) {
    return bad();
  }
  std::size_t pos = 19;
  std::int32_t nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const std::size_t start = pos;
    std::int32_t scale = 100000000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits past the ninth are below the instant's resolution.
      nanos += (text[pos] - '0') * scale;
      // ".5" adds 5 * 100000000. After nine digits the scale reaches 0, so further ones are
      // accepted but cut off, not rounded.
      scale /= 10;
      ++pos;
    }
    if (pos == start) return bad();
  }
  int offset = 0;
  if (pos < text.size() && text[pos] == 'Z') {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int oh, om;
    if (!digits(text, pos + 1, 2, oh) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
        !digits(text, pos + 4, 2, om)) {
      return bad();
    }
    if (oh > 23 || om > 59) return bad("time zone offset out of range");
    // The sign covers hours and minutes alike: "-03:30" gives -12600.
    offset = (oh * 3600 + om * 60) * (text[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return bad();
  }
  if (pos != text.size()) return bad("extra text " + base::Quote(text.substr(pos)));
  if (month < 1 || month > 12) return bad("month out of range");
  // The month is checked first, so daysInMonth is asked only about 1 to 12.
  if (day < 1 || day > daysInMonth(year, month)) return bad("day out of range");
  if (hour > 23) return bad("hour out of range");
  if (minute > 59) return bad("minute out of range");
  if (second > 59) return bad("second out of range");
  // Subtracting the offset turns local time into UTC: 12:00:00+02:00 is 43200 - 7200 = 36000
  // seconds into the day, 10:00 UTC.
  const std::int64_t unix = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  return base::Instant(unix, nanos, zoneFor(offset));
}

}  // namespace tallowmere::audit
