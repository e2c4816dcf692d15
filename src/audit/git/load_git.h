#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "audit/records.h"
#include "base/progress.h"
#include "base/result.h"

namespace tallowmere::audit {

struct GitHistory {
  std::vector<Commit> Commits;  // newest first, as git log prints them
  std::string Head;             // the commit id the history was read from
};

// How the history is read: by one log of the whole history, or, from
// `fromCommits` commits on, by up to `slices` logs at once, each of a
// contiguous part of the list of commits. The first log starts before the
// commits are listed, and the slices share what it has not read by then;
// with `listFirst` it starts after, so that the borders fall where the
// listing alone puts them (for tests, which then see every border). The
// commit list is the same either way.
struct HistorySlicing {
  unsigned slices = 1;
  std::size_t fromCommits = 0;
  bool listFirst = false;
};

// The slicing a run follows: one slice per core the process may use, within
// the bounds of base/run_plan.h.
HistorySlicing DefaultSlicing();

// Reads the complete history of a local clone through the git program,
// changing, locking and fetching nothing, with the default slicing. Each
// log's output is parsed as it arrives, and its merges are reduced while it
// runs, on threads of the call's own. It may run on a thread of its own: a
// stop requested through `stop` ends the git children that run at the time
// and starts no other, and the load fails; nothing outlives the call.
//
// With a progress, it counts the commits parsed, from the call's threads;
// its total is the number of commits once they are listed (read in slices),
// and stays unknown for a single log. It must outlive the call.
base::Result<GitHistory> LoadGit(const std::string& repo, std::stop_token stop = {},
                                 base::Progress* progress = nullptr);

// The same with the slicing given, for tests and measurements.
base::Result<GitHistory> LoadGit(const std::string& repo, const HistorySlicing& slicing, std::stop_token stop = {},
                                 base::Progress* progress = nullptr);

}  // namespace tallowmere::audit
