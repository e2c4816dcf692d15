// Smoke check of the cross-built libraries, run under wine by
// scripts/windows.sh before they are cached: one call of each that the
// program relies on, with a known answer.
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <utf8proc.h>
#include <yaml.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

TEST(Smoke, Yaml) {
  const std::string doc = "key: [a, b]\n";
  yaml_parser_t parser;
  ASSERT_TRUE(yaml_parser_initialize(&parser));
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(doc.data()), doc.size());
  int scalars = 0;
  for (bool done = false; !done;) {
    yaml_event_t event;
    ASSERT_TRUE(yaml_parser_parse(&parser, &event));
    if (event.type == YAML_SCALAR_EVENT) ++scalars;
    done = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  EXPECT_EQ(scalars, 3);
}

TEST(Smoke, Re2) {
  std::string name, type;
  EXPECT_TRUE(RE2::PartialMatch("src/qrpglesrc/ordent.rpgle", R"(([a-z]+)\.(rpgle|clle)$)", &name, &type));
  EXPECT_EQ(name, "ordent");
  EXPECT_EQ(type, "rpgle");
}

TEST(Smoke, Cctz) {
  const cctz::time_zone tz = cctz::fixed_time_zone(std::chrono::hours(2));
  const auto t = cctz::convert(cctz::civil_second(2024, 3, 31, 1, 30, 0), tz);
  EXPECT_EQ(cctz::format("%Y-%m-%dT%H:%M:%S%Ez", t, tz), "2024-03-31T01:30:00+02:00");
}

TEST(Smoke, Utf8proc) {
  EXPECT_EQ(utf8proc_toupper(0x00E9), 0x00C9);
  EXPECT_EQ(std::string(utf8proc_version()), "2.8.0");
}

TEST(Smoke, Fmt) { EXPECT_EQ(fmt::format("{:>5}|{:x}", "ab", 255), "   ab|ff"); }

}  // namespace
