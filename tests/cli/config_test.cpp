// A report run whose configuration is at fault: one line naming the
// configuration file, status 2, and the extract never read.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_cli.h"

namespace tallowmere::testing {
namespace {

struct Case {
  const char* name;
  std::string yaml;
  std::string message;
};

class ConfigFailure : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigFailure, EndsTheRunBeforeTheExtract) {
  TempDir dir;
  const std::string config = dir.Write("tallowmere.yaml", GetParam().yaml);
  // The extract does not exist: any mention of it would mean it was opened.
  const std::string extract = (dir.path() / "missing-extract.csv").string();
  const std::string out = (dir.path() / "out").string();
  const RunResult r = RunCli({"report", "--extract", extract, "--config", config, "--out", out});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: " + config + ": " + GetParam().message + "\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Run, ConfigFailure,
    ::testing::Values(
        Case{"emptyFile", "", "config: EOF"},
        Case{"misspeltKey", "system_timezone: UTC\nproduction_libaries: [ORDLIB]\n",
             R"(config: line 2: unknown key "production_libaries" in the configuration)"},
        Case{"secondDocument", "system_timezone: UTC\n---\nsystem_timezone: UTC\n", "config: expected one YAML document"},
        Case{"hostLocalZone", "system_timezone: Local\n",
             "system_timezone requires UTC or a concrete IANA zone, not host-local time"},
        Case{"unknownZone", "system_timezone: Europe/Atlantis\n", "system_timezone: unknown time zone Europe/Atlantis"},
        Case{"badPattern",
             "system_timezone: UTC\nproduction_libraries: [A]\napplications: [{name: X, libraries: [A]}]\n"
             "source_mapping: [{pattern: '(unclosed'}]\n",
             "source_mapping requires a valid regex with object name and type capture groups"}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

TEST(ConfigRun, ValidConfigurationGoesOnToTheExtract) {
  TempDir dir;
  const std::string config = dir.Write(
      "tallowmere.yaml", "system_timezone: UTC\nproduction_libraries: [A]\napplications: [{name: X, libraries: [A]}]\n");
  const std::string extract = (dir.path() / "missing-extract.csv").string();
  const RunResult r = RunCli({"report", "--extract", extract, "--config", config, "--out", (dir.path() / "out").string()});
  EXPECT_EQ(r.status, 2);
  // Past the configuration, the failure is the extract's, not the configuration's.
  EXPECT_EQ(r.err.find("error: " + config), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(extract), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tallowmere::testing
