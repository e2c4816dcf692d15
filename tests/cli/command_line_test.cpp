// The command line as the user meets it: version, usage, report options and
// their messages, exit statuses.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif
#ifdef _WIN32
#include "base/os/windows/system.h"

#include "base/os/windows/wide.h"
#endif

#include <algorithm>
#include <cstdlib>

#include "support/run_cli.h"

namespace tallowmere::testing {
namespace {

const std::string kUsage =
    "usage: tallowmere --version | report --extract FILE --config FILE [--repo PATH] [--out DIR]"
    " | verify --evidence DIR --extract FILE --config FILE [--repo PATH]"
    " | sample --evidence DIR --size N --seed TEXT [--per application] [--findings with|without] [--out DIR]\n";
const std::string kOptionList =
    "Usage of report:\n"
    "  -config string\n"
    "    \tpath to tallowmere.yaml\n"
    "  -extract string\n"
    "    \tpath to extract.csv\n"
    "  -out string\n"
    "    \tnew output directory (default \"out\")\n"
    "  -repo string\n"
    "    \toptional local Git repository\n";
const std::string kRequired = "error: --extract and --config are required; no positional arguments\n";

TEST(CommandLine, VersionPrintsNameAndRevision) {
  const RunResult r = RunCli({"--version"});
  EXPECT_EQ(r.status, 0);
  const std::string prefix = "tallowmere ";
  ASSERT_EQ(r.out.size(), prefix.size() + 41) << r.out;
  EXPECT_EQ(r.out.substr(0, prefix.size()), prefix);
  EXPECT_EQ(r.out.find_first_not_of("0123456789abcdef", prefix.size()), prefix.size() + 40);
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.err, "");
}

TEST(CommandLine, UsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--version", "report"}, {"-version"}, {"Report"}, {"audit", "report"}, {"--version", "--version"}};
  for (const auto& args : cases) {
    const RunResult r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUsage);
  }
}

TEST(CommandLine, OptionErrorsAreFollowedByTheOptionList) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"report", "--version"}, "flag provided but not defined: -version\n"},
      {{"report", "-colour=red"}, "flag provided but not defined: -colour\n"},
      {{"report", "--config", "c.yaml", "--extract"}, "flag needs an argument: -extract\n"},
      {{"report", "---config=x"}, "bad flag syntax: ---config=x\n"},
      {{"report", "-=x"}, "bad flag syntax: -=x\n"},
      {{"report", "--=x"}, "bad flag syntax: --=x\n"},
      {{"report", "-h"}, ""},
      {{"report", "--help"}, ""},
      {{"report", "-h=1", "--extract", "e"}, ""},
      {{"report", "--extract", "e.csv", "-help"}, ""},
      // A switch takes no value of its own, and only a true or false one after "=".
      {{"report", "--population=yes"}, "invalid boolean value \"yes\" for -population: parse error\n"},
      {{"report", "--population", "--population=", "-h"}, "invalid boolean value \"\" for -population: parse error\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunCli(c.args);
    EXPECT_EQ(r.status, 2) << c.args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.line + kOptionList);
  }
}

TEST(CommandLine, RequiredOptionsAndPositionalArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"report"},
      {"report", "--config", "c.yaml"},
      {"report", "--extract=", "--config", "c.yaml"},
      {"report", "--extract", "e.csv", "--config", "c.yaml", "extra"},
      {"report", "extra", "--extract", "e.csv", "--config", "c.yaml"},
      {"report", "--extract", "e.csv", "--config", "c.yaml", "--", "extra"},
      {"report", "--extract", "e.csv", "-", "--config", "c.yaml"},
      {"report", "--extract", "e.csv", "--config", "c.yaml", "-"},
      {"report", "--extract", "e.csv", "--population", "extra", "--config", "c.yaml"},
  };
  for (const auto& args : cases) {
    const RunResult r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kRequired);
  }
}

// Past option parsing the first stage reads the configuration file, so the
// read error shows which values the parser kept.
TEST(CommandLine, ValuesFollowTheParsingRules) {
  TempDir dir;
  const std::string missing = (dir.path() / "nothing").string();
  struct Case {
    std::vector<std::string> args;
    std::string configPath;
  };
  const std::vector<Case> cases = {
      {{"report", "-config", missing + "-a", "-extract", "e.csv"}, missing + "-a"},
      {{"report", "--config=" + missing + "-b", "--extract=e.csv"}, missing + "-b"},
      {{"report", "--config", "first", "--config", missing + "-c", "--extract", "e.csv"}, missing + "-c"},
      {{"report", "--extract", "e.csv", "--config", "-" + missing}, "-" + missing},
      {{"report", "--extract", "e.csv", "--config", missing + "=d", "--"}, missing + "=d"},
      {{"report", "--extract", "e.csv", "--config", missing + "-e", "--repo="}, missing + "-e"},
      {{"report", "--population", "--config", missing + "-f", "--population=false", "--extract", "e.csv"},
       missing + "-f"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunCli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("error: open " + c.configPath + ": ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  }
}

TEST(CommandLine, BothInputsMissingReportsOnlyTheConfiguration) {
  TempDir dir;
  const std::string config = (dir.path() / "tallowmere.yaml").string();
  const std::string extract = (dir.path() / "extract.csv").string();
  const RunResult r = RunCli({"report", "--extract", extract, "--config", config});
  EXPECT_EQ(r.status, 2);
#ifdef _WIN32
  const std::string missing = base::os::windows::errorText(ERROR_FILE_NOT_FOUND);
#else
  const std::string missing = "no such file or directory";
#endif
  EXPECT_EQ(r.err, "error: open " + config + ": " + missing + "\n");
}

}  // namespace
}  // namespace tallowmere::testing

namespace tallowmere::testing {
namespace {

// main only hands over to run: the process exits with run's status.
#ifdef _WIN32
// cmd.exe runs the line and hands back the status as it is.
#define WEXITSTATUS(status) (status)
const std::string kNull = "NUL";
#else
const std::string kNull = "/dev/null";
#endif

TEST(CommandLine, ProcessExitStatusIsRunStatus) {
  const std::string bin = TM_BINARY;
  EXPECT_EQ(WEXITSTATUS(std::system((bin + " --version >" + kNull).c_str())), 0);
  EXPECT_EQ(WEXITSTATUS(std::system((bin + " 2>" + kNull).c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((bin + " report -h 2>" + kNull).c_str())), 2);
}

}  // namespace
}  // namespace tallowmere::testing
