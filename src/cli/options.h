#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tallowmere::cli {

struct ReportOptions {
  std::string extract;
  std::string config;
  std::string repo;
  std::string out = "out";
  std::vector<std::string> positional;  // what follows the point where parsing stopped
};

enum class ParseOutcome { Ok, Failed };

// Parses the arguments after "report": one or two hyphens, value after "=" or
// as the next argument, last value wins, stop at the first non-option, a lone
// "-" or a consumed "--". Errors (and -h/-help) are written to err together
// with the option list.
ParseOutcome ParseReportOptions(const std::vector<std::string>& args, ReportOptions& options, std::ostream& err);

// "Usage of report:" and the two-line entry of each option.
void PrintOptionList(std::ostream& out);

}  // namespace tallowmere::cli
