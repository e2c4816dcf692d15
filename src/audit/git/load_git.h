#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

struct GitHistory {
  std::vector<Commit> Commits;  // newest first, as git log prints them
  std::string Head;             // the commit id the history was read from
};

// Reads the complete history of a local clone through the git program,
// changing, locking and fetching nothing. The merges are read and reduced on
// a second thread of the call's own, beside the log of the whole history. It
// may run on a thread of its own: a stop requested through `stop` ends the
// git children that run at the time and starts no other, and the load fails;
// nothing outlives the call.
base::Result<GitHistory> LoadGit(const std::string& repo, std::stop_token stop = {});

}  // namespace tallowmere::audit
