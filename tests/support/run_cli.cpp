#include "support/run_cli.h"

#include <sstream>

#include "cli/run.h"

namespace tallowmere::testing {

RunResult RunCli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  cli::StageTable stages;
  RunResult r;
  r.status = cli::run(args, out, err, stages);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace tallowmere::testing
