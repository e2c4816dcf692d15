#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"
#include "base/run_plan.h"

namespace tallowmere::audit {

struct GitHistory {
  std::vector<Commit> Commits;  // newest first, as git log prints them
  std::string Head;             // the commit id the history was read from
};

// The logs a load following `plan` reads at once, at most, on this machine.
unsigned HistorySlices(const base::RunPlan& plan);

// Reads the complete history of a local clone through the git program,
// changing, locking and fetching nothing: by one log of the whole history,
// or, from plan.commitsForHistorySlices commits on, by several logs at once,
// each of a contiguous part of the list of commits (base/run_plan.h). Each
// log's output is parsed as it arrives, and its merges are reduced while it
// runs, on threads of the call's own. It may run on a thread of its own: a
// stop requested through `stop` ends the git children that run at the time
// and starts no other, and the load fails; nothing outlives the call.
//
// With a progress, it counts the commits parsed, from the call's threads;
// its total is the number of commits once they are listed (read in slices),
// and stays unknown for a single log. It must outlive the call.
base::Result<GitHistory> LoadGit(const std::string& repo, const base::RunPlan& plan, std::stop_token stop = {},
                                 base::Progress* progress = nullptr);

}  // namespace tallowmere::audit
