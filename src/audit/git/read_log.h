#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "audit/git/merge_reducer.h"
#include "audit/git/slice_border.h"
#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"

namespace tallowmere::audit {

// Runs one history log (`subcommand`, after git's fixed prefix) with `input`
// on its standard input, and parses its output while it arrives, on the
// calling thread. Each merge goes to `merges` as soon as its paths are read,
// its paths moved there (its index in the returned list says where they
// belong), and `merges` is closed when the output ends, whatever happened.
//
// Errors are those of the log read whole: a git that cannot start or that
// fails gives "local git log: ...", and only a git that succeeds gives the
// first fault of its output. A stop requested through `stop` ends the child
// at once and fails the call; nothing outlives it.
//
// With a border, the commits from the one it refuses on are not taken: the
// child is ended there, which is then no failure.
//
// With a progress, the commits taken are added to it as each piece of the
// output is parsed; several logs may add to the same one at once.
base::Result<std::vector<Commit>> readLog(const std::string& repo, const std::vector<std::string>& subcommand,
                                          std::string_view input, MergeReducer& merges, std::stop_token stop,
                                          SliceBorder* border = nullptr, base::Progress* progress = nullptr);

}  // namespace tallowmere::audit
