#include "base/zone.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "support/temp_dir.h"

namespace tallowmere::base {
namespace {

// Sets, or with an empty value removes, one variable of the process.
void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  ASSERT_EQ(_putenv_s(name, value.c_str()), 0);
#else
  ASSERT_EQ(value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1), 0);
#endif
}

// Zone names resolve from the zoneinfo compiled into the program: with the
// host's database pointed at an empty folder, a zone not loaded before in
// this process still loads, with its real rules.
TEST(LoadZone, NeedsNoHostDatabase) {
  const tallowmere::testing::TempDir empty;
  setVariable("TZDIR", empty.str());
  setVariable("TZ", ":/nonexistent/zone");

  const auto tokyo = LoadZone("Asia/Tokyo");
  ASSERT_TRUE(tokyo.ok()) << tokyo.error();
  const auto tp = cctz::convert(cctz::civil_second(2024, 7, 1, 0, 0, 0), cctz::utc_time_zone());
  EXPECT_EQ(tokyo->lookup(tp).offset, 9 * 3600);

  const auto paris = LoadZone("Europe/Paris");
  ASSERT_TRUE(paris.ok()) << paris.error();
  EXPECT_EQ(paris->lookup(tp).offset, 2 * 3600);

  setVariable("TZDIR", "");
  setVariable("TZ", "");
}

TEST(LoadZone, UtcIsAlwaysFound) {
  const auto utc = LoadZone("UTC");
  ASSERT_TRUE(utc.ok());
  EXPECT_EQ(*utc, cctz::utc_time_zone());
}

// Only names of the embedded IANA zones: never the host's local time, cctz's
// own fixed-offset and libc spellings, or a path.
TEST(LoadZone, RefusesEverythingElse) {
  for (const char* name : {"Local", "localtime", "Fixed/UTC+01:00:00", "libc:localtime", "libc:Europe/Paris",
                           "../etc/passwd", "/etc/localtime", "/usr/share/zoneinfo/Europe/Paris", "", "europe/paris",
                           "Europe/Paris ", "posixrules", "Factory", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    const auto z = LoadZone(name);
    ASSERT_FALSE(z.ok()) << name;
    EXPECT_EQ(z.error(), std::string("unknown time zone ") + name);
  }
}

}  // namespace
}  // namespace tallowmere::base
