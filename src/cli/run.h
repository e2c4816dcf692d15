#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::cli {

// Told the name of each stage of a `report` run as it ends, on the thread
// that ran it, one stage after another; for measuring a run stage by stage
// (bench/e2e). A run that fails stops telling at the failing stage.
using StageObserver = std::function<void(std::string_view stage)>;

// The whole program: takes the arguments after the program name and the two
// output streams, and returns the exit status (0 or 2).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const StageObserver& stages = {});

}  // namespace tallowmere::cli
