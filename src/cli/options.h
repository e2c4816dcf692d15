#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::cli {

// The values of every command's options; each command reads the ones its
// option set names.
struct Options {
  std::string config;
  std::string evidence;
  std::string extract;
  std::string findings;
  std::string out = "out";
  std::string per;
  std::string repo;
  std::string seed;
  std::string size;
  bool population = false;
  std::vector<std::string> positional;  // what follows the point where parsing stopped
};

// One option a command takes: its name, where its value goes, its help text.
// An option with a switch in place of a field takes no value of its own:
// given alone it is on; "=" and a value set it from true/false, 1/0 or t/f
// (in the case forms TRUE, True, T, and the same for false).
// An option that is not listed is taken like any other but left out of the
// option list: report's list is the four entries its users and their scripts
// know, so its later switch, --population, is documented in the README only.
struct OptionSpec {
  const char* name;
  std::string Options::*field;
  const char* help;
  bool Options::*flag = nullptr;
  bool listed = true;
};

// A command's options, listed alphabetically (the order of its option list).
struct OptionSet {
  std::string_view command;
  std::span<const OptionSpec> options;
};

extern const OptionSet kReportOptions;
extern const OptionSet kVerifyOptions;
extern const OptionSet kSampleOptions;

enum class ParseOutcome { Ok, Failed };

// Parses the arguments after the command's name: one or two hyphens, value
// after "=" or as the next argument, last value wins, stop at the first
// non-option, a lone "-" or a consumed "--". Errors (and -h/-help) are
// written to err together with the option list.
ParseOutcome ParseOptions(const OptionSet& set, const std::vector<std::string>& args, Options& options,
                          std::ostream& err);

}  // namespace tallowmere::cli
