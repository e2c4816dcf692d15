#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "audit/analyze/source_map.h"
#include "audit/records.h"

namespace tallowmere::audit {

// For every object key, the commits whose paths map to it, each once, ordered
// by committer instant and then hash. Holds pointers into the caller's commit
// list, which must outlive the index.
class CommitIndex {
 public:
  // The commit's instant is kept beside the pointer so that the search for
  // the last prior commit reads one small array instead of the commits.
  struct Entry {
    std::int64_t seconds;
    std::int32_t nanos;
    const Commit* commit;
  };

  CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns);

  // The commits of the object with this name and type; empty when none.
  std::span<const Entry> commitsOf(const std::string& name, const std::string& type) const;

 private:
  std::unordered_map<std::string, std::vector<Entry>> lists_;
  mutable std::string key_;  // reused so that a lookup allocates nothing
};

// The latest commit strictly before `at` (of several at one instant, the one
// with the greatest hash), or null.
const Commit* lastCommitBefore(std::span<const CommitIndex::Entry> commits, const Instant& at);

}  // namespace tallowmere::audit
