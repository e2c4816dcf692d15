#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/stage_table.h"

namespace tallowmere::cli {

// The whole program: takes the arguments after the program name and the two
// output streams, and returns the exit status (0 or 2). Its stages are
// marked in `stages`, which the caller may read while it runs and after.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, StageTable& stages);

}  // namespace tallowmere::cli
