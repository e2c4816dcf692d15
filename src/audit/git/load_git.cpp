#include "audit/git/load_git.h"

namespace tallowmere::audit {
// Placeholder until the Git loader lands.
base::Result<GitHistory> LoadGit(const std::string&) { return base::Fail("git history loader not built yet"); }
}  // namespace tallowmere::audit
