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
// changing, locking and fetching nothing. It may run on a thread of its own:
// a stop requested through `stop` ends the git child that runs at the time
// and starts no other, and the load fails; nothing outlives the call.
base::Result<GitHistory> LoadGit(const std::string& repo, std::stop_token stop = {});

}  // namespace tallowmere::audit
