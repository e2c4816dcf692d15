#include "support/zones.h"

#include <gtest/gtest.h>

#include "base/zone.h"

namespace tallowmere::testing {

cctz::time_zone Zone(std::string_view name) {
  auto z = base::LoadZone(name);
  EXPECT_TRUE(z.ok()) << z.error();
  return z.ok() ? *z : cctz::utc_time_zone();
}

cctz::time_zone ParisZone() { return Zone("Europe/Paris"); }

int OffsetSeconds(const base::Instant& t) {
  return t.zone().lookup(cctz::time_point<cctz::seconds>(cctz::seconds(t.unixSeconds()))).offset;
}

}  // namespace tallowmere::testing
