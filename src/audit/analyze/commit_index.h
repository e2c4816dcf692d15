#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analyze/source_map.h"
#include "audit/analyze/text_table.h"
#include "audit/records.h"

namespace tallowmere::audit {

// For every source object, the commits whose paths map to it, each once, ordered
// by committer instant and then hash. Holds pointers into the caller's commit
// list, which must outlive the index.
class CommitIndex {
 public:
  // The commit's instant is kept beside the pointer so that the search for
  // the last prior commit reads one small array instead of the commits.
  struct Entry {
    std::int64_t seconds;
    std::int32_t nanos;
    bool ambiguous;  // the commit's AuthorAmbiguous, read here without a visit
    const Commit* commit;
  };

  CommitIndex(const std::vector<Commit>& commits, const SourcePatterns& patterns);

  // The commits of the object with this name and type; empty when none. The
  // library plays no part: the source of an object does not depend on the
  // library it lives in.
  std::span<const Entry> commitsOf(std::string_view name, std::string_view type) const;

  // The commit list the index refers into.
  std::span<const Commit> commits() const { return commits_; }

 private:
  std::span<const Commit> commits_;
  // Every lookup of a change goes through here, so the lists are found by
  // name immediately followed by type in one TextTable, and all lists live
  // in one array, rather than in a node per key and a vector per list.
  TextTable<std::uint32_t> lists_;
  std::vector<std::uint32_t> starts_;  // by list, plus the end of the last
  std::vector<Entry> entries_;
};

// The entry of the latest commit strictly before `at` (of several at one
// instant, the one with the greatest hash), or null.
const CommitIndex::Entry* lastEntryBefore(std::span<const CommitIndex::Entry> commits, const Instant& at);

}  // namespace tallowmere::audit
