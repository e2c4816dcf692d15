#include "audit/ingest/parse_time.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "audit/calendar.h"
#include "base/quote.h"

namespace tallowmere::audit {

namespace {

// Every row of an extract goes through here, so the text is read by hand:
// no regular expression, no allocation unless the text is refused.

enum class Shape { kWithOffset, kLocal };

// The fields of a timestamp text. Offset is in seconds east of UTC and only
// meaningful for kWithOffset.
struct Fields {
  Shape shape = Shape::kLocal;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int32_t nanos = 0;
  int offset = 0;
};

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline int digitAt(const char* p) { return *p - '0'; }
inline int twoDigits(const char* p) { return digitAt(p) * 10 + digitAt(p + 1); }

// Reads the three accepted shapes:
//   YYYY-MM-DDThh:mm:ss[frac](Z|+hh:mm|-hh:mm)
//   YYYY-MM-DD<one or more blanks>hh:mm:ss[frac]
//   YYYY-MM-DD-hh.mm.ss[frac]
// with a one- or two-digit hour and a fraction of a full stop or comma and
// one or more digits. A text that breaks a range has no shape at all.
bool scan(std::string_view text, Fields& f) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (text.size() < 10) return false;
  if (!isDigit(p[0]) || !isDigit(p[1]) || !isDigit(p[2]) || !isDigit(p[3]) || p[4] != '-' || !isDigit(p[5]) ||
      !isDigit(p[6]) || p[7] != '-' || !isDigit(p[8]) || !isDigit(p[9])) {
    return false;
  }
  f.year = twoDigits(p) * 100 + twoDigits(p + 2);
  f.month = twoDigits(p + 5);
  f.day = twoDigits(p + 8);
  p += 10;

  if (p == end) return false;
  char timeSep = ':';
  switch (*p++) {
    case 'T':
      f.shape = Shape::kWithOffset;
      break;
    case ' ':
      // Blanks only: a tab between date and time is not accepted.
      while (p != end && *p == ' ') ++p;
      f.shape = Shape::kLocal;
      break;
    case '-':
      f.shape = Shape::kLocal;
      timeSep = '.';
      break;
    default:
      return false;
  }

  if (p == end || !isDigit(*p)) return false;
  f.hour = digitAt(p++);
  if (p != end && isDigit(*p)) f.hour = f.hour * 10 + digitAt(p++);
  if (end - p < 6 || p[0] != timeSep || !isDigit(p[1]) || !isDigit(p[2]) || p[3] != timeSep || !isDigit(p[4]) ||
      !isDigit(p[5])) {
    return false;
  }
  f.minute = twoDigits(p + 1);
  f.second = twoDigits(p + 4);
  p += 6;

  f.nanos = 0;
  if (p != end && (*p == '.' || *p == ',')) {
    ++p;
    if (p == end || !isDigit(*p)) return false;
    // The first nine digits are the nanoseconds; any further digits are
    // accepted and dropped, without rounding.
    std::int32_t scale = 100000000;
    for (; p != end && isDigit(*p); ++p) {
      f.nanos += digitAt(p) * scale;
      scale /= 10;
    }
  }

  f.offset = 0;
  if (f.shape == Shape::kWithOffset) {
    if (p == end) return false;
    if (*p == 'Z') {
      ++p;
    } else if (*p == '+' || *p == '-') {
      // Offsets run from -23:59 to +23:59: the hour of a day and the minute
      // of an hour, as the other fields; "-00:00" is read as UTC.
      if (end - p < 6 || !isDigit(p[1]) || !isDigit(p[2]) || p[3] != ':' || !isDigit(p[4]) || !isDigit(p[5])) {
        return false;
      }
      const int oh = twoDigits(p + 1);
      const int om = twoDigits(p + 4);
      if (oh > 23 || om > 59) return false;
      f.offset = (oh * 3600 + om * 60) * (*p == '-' ? -1 : 1);
      p += 6;
    } else {
      return false;
    }
  }
  if (p != end) return false;

  return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month) && f.hour <= 23 &&
         f.minute <= 59 && f.second <= 59;
}

using Seconds = cctz::time_point<cctz::seconds>;

// True when the local reading of t plus one of the shifts -2 h, -1 h,
// -30 min, +30 min, +1 h, +2 h equals the reading of t. Readings are
// compared as civil seconds: the fraction is part of the printed reading, but
// a shift by whole minutes never changes it, so equal civil seconds and equal
// printed readings are the same test.
bool repeatsWithinShifts(const cctz::time_zone& zone, Seconds t, const cctz::civil_second& reading) {
  using std::chrono::hours;
  using std::chrono::minutes;
  static constexpr cctz::seconds kShifts[] = {
      -hours(2), -hours(1), -minutes(30), minutes(30), hours(1), hours(2),
  };
  for (const cctz::seconds shift : kShifts) {
    if (zone.lookup(t + shift).cs == reading) return true;
  }
  return false;
}

base::Error invalid(std::string_view text) {
  return base::Fail("invalid timestamp " + base::Quote(text) + "; expected ISO timestamp or Db2 timestamp");
}

}  // namespace

base::Result<base::Instant> parseTime(std::string_view text, const cctz::time_zone& zone) {
  Fields f;
  if (!scan(text, f)) return invalid(text);

  if (f.shape == Shape::kWithOffset) {
    const std::int64_t unix = daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 +
                              f.second - f.offset;
    return base::Instant(unix, f.nanos, cctz::utc_time_zone()).In(zone);
  }

  const cctz::civil_second reading(f.year, f.month, f.day, f.hour, f.minute, f.second);
  const cctz::time_zone::civil_lookup resolved = zone.lookup(reading);
  // A skipped reading has no instant at all: whichever one cctz offers reads
  // differently, which is what makes it nonexistent.
  if (resolved.kind == cctz::time_zone::civil_lookup::SKIPPED) {
    return base::Fail("nonexistent local time; supply an explicit UTC offset");
  }
  // Of the two instants of a repeated reading, the earlier one: it is what
  // is returned when the repeat lies beyond the shifts tried below.
  const Seconds t = resolved.pre;
  // A reading that cctz finds only once cannot come back at any distance, so
  // the shifts need trying only when it is repeated. Then they are tried one
  // by one: a repeat at another distance is deliberately not refused.
  if (resolved.kind == cctz::time_zone::civil_lookup::REPEATED && repeatsWithinShifts(zone, t, reading)) {
    return base::Fail("ambiguous local time; supply an explicit UTC offset");
  }
  return base::Instant(t.time_since_epoch().count(), f.nanos, zone);
}

}  // namespace tallowmere::audit
