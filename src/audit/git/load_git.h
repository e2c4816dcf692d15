#pragma once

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
// changing, locking and fetching nothing.
base::Result<GitHistory> LoadGit(const std::string& repo);

}  // namespace tallowmere::audit
