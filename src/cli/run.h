#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/stage_observer.h"

namespace tallowmere::cli {

// The whole program: takes the arguments after the program name and the two
// output streams, and returns the exit status (0 or 2).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const StageObserver& observer = {});

}  // namespace tallowmere::cli
