#include "base/instant.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace tallowmere::base {

namespace {

constexpr std::int64_t kDaySeconds = 86400;

cctz::time_point<cctz::seconds> timePoint(std::int64_t unixSeconds) {
  return cctz::time_point<cctz::seconds>(cctz::seconds(unixSeconds));
}

std::int64_t unixSeconds(const cctz::time_point<cctz::seconds>& tp) { return tp.time_since_epoch().count(); }

char* twoDigits(char* at, int v) {
  at[0] = static_cast<char>('0' + v / 10);
  at[1] = static_cast<char>('0' + v % 10);
  return at + 2;
}

// What one lookup in a zone tells about the instants around it: the local
// date they print with and the offset after it, which every instant in
// [from, to) shares, and that date's local midnight on the same offset, from
// which each instant's time of day is counted. The range never leaves the
// local day, nor crosses a change of offset the zone records.
struct LocalDay {
  cctz::time_zone zone;
  std::int64_t from = 0;
  std::int64_t to = 0;  // empty until looked up
  std::int64_t midnight = 0;
  std::array<char, 32> date{};  // "YYYY-MM-DDT"
  std::size_t dateSize = 0;
  std::array<char, 8> offset{};  // "Z" or "+hh:mm"
  std::size_t offsetSize = 0;

  bool holds(const cctz::time_zone& z, std::int64_t s) const { return s >= from && s < to && z == zone; }
};

LocalDay lookUp(const cctz::time_zone& zone, std::int64_t s) {
  LocalDay day;
  day.zone = zone;
  const auto lookup = zone.lookup(timePoint(s));
  const cctz::civil_second& cs = lookup.cs;
  day.midnight = s - (cs.hour() * 3600 + cs.minute() * 60 + cs.second());
  day.from = day.midnight;
  day.to = day.midnight + kDaySeconds;

  // The changes of offset from that midnight on, as the zone enumerates
  // them: the range begins after the last one up to s and ends before the
  // first one after it. Past the changes the zone records (none at all for
  // UTC and fixed offsets), the offset may still change by a rule that is not
  // enumerated, so only s itself is known, unless the zone has none before s
  // either, which is a zone whose offset never changes.
  cctz::time_zone::civil_transition change;
  bool bounded = false;
  for (std::int64_t at = day.midnight - 1; zone.next_transition(timePoint(at), &change);) {
    const std::int64_t t = unixSeconds(zone.lookup(change.to).trans);
    if (t <= at) {  // not a change after at, as asked: nothing around s is known
      day.from = s;
      day.to = s + 1;
      bounded = true;
      break;
    }
    if (t > s) {
      day.to = std::min(day.to, t);
      bounded = true;
      break;
    }
    day.from = t;
    at = t;
  }
  if (!bounded && zone.prev_transition(timePoint(s + 1), &change)) {
    day.from = s;
    day.to = s + 1;
  }

  char* d = day.date.data();
  if (cs.year() >= 0 && cs.year() <= 9999) {
    const int y = static_cast<int>(cs.year());
    d = twoDigits(twoDigits(d, y / 100), y % 100);
  } else {
    d = fmt::format_to_n(d, 20, "{:04d}", cs.year()).out;
  }
  *d++ = '-';
  d = twoDigits(d, cs.month());
  *d++ = '-';
  d = twoDigits(d, cs.day());
  *d++ = 'T';
  day.dateSize = static_cast<std::size_t>(d - day.date.data());

  int offset = lookup.offset;
  char* o = day.offset.data();
  if (offset == 0) {
    *o++ = 'Z';
  } else {
    *o++ = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    o = twoDigits(o, offset / 3600);
    *o++ = ':';
    o = twoDigits(o, (offset / 60) % 60);
  }
  day.offsetSize = static_cast<std::size_t>(o - day.offset.data());
  return day;
}

// The days last printed on this thread: the report's times come mostly in
// order, from its zone and, beside them, commits' own offsets.
struct RecentDays {
  std::array<LocalDay, 4> days;
  std::size_t next = 0;  // the one to replace

  const LocalDay& of(const cctz::time_zone& zone, std::int64_t s) {
    for (const LocalDay& day : days) {
      if (day.holds(zone, s)) return day;
    }
    LocalDay& replaced = days[next];
    next = (next + 1) % days.size();
    replaced = lookUp(zone, s);
    return replaced;
  }
};

thread_local RecentDays recentDays;

}  // namespace

void AppendRfc3339(std::string& out, const Instant& t, bool withFraction) {
  const LocalDay& day = recentDays.of(t.zone(), t.unixSeconds());
  std::array<char, 64> text;
  char* p = std::copy_n(day.date.data(), day.dateSize, text.data());
  const int ofDay = static_cast<int>(t.unixSeconds() - day.midnight);
  p = twoDigits(p, ofDay / 3600);
  *p++ = ':';
  p = twoDigits(p, ofDay / 60 % 60);
  *p++ = ':';
  p = twoDigits(p, ofDay % 60);
  if (withFraction && t.nanos() != 0) {
    *p++ = '.';
    if (t.nanos() > 0 && t.nanos() < 1000000000) {
      int nanos = t.nanos();
      int digits = 9;
      for (; nanos % 10 == 0; nanos /= 10) --digits;
      for (int i = digits - 1; i >= 0; --i, nanos /= 10) p[i] = static_cast<char>('0' + nanos % 10);
      p += digits;
    } else {
      // Not a valid remainder, but printed as it always was.
      const char* begin = p;
      p = fmt::format_to_n(p, 11, "{:09d}", t.nanos()).out;
      while (p != begin && p[-1] == '0') --p;
    }
  }
  p = std::copy_n(day.offset.data(), day.offsetSize, p);
  out.append(text.data(), static_cast<std::size_t>(p - text.data()));
}

std::string FormatRfc3339(const Instant& t, bool withFraction) {
  std::string out;
  AppendRfc3339(out, t, withFraction);
  return out;
}

}  // namespace tallowmere::base
