#pragma once

// Time zones of the tests, looked up in the zoneinfo compiled into the
// program (base::LoadZone).
#include <cctz/time_zone.h>

#include <string_view>

#include "base/instant.h"

namespace tallowmere::testing {

// The zone of an IANA name. An unknown name fails the running test and gives
// UTC, so that the case still runs and reports its own checks.
cctz::time_zone Zone(std::string_view name);

// Europe/Paris, the system zone of most fixtures: one hour east of UTC in
// winter and two in summer, so that offsets and daylight saving both show in
// the texts.
cctz::time_zone ParisZone();

// The offset from UTC, in seconds, that t's zone has at t.
int OffsetSeconds(const base::Instant& t);

}  // namespace tallowmere::testing
